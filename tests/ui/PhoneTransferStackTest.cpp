// The PIN step of the postal mobile-number transfer dialog through the real card stack:
// pcsc-lite, pcscd with the vpcd driver and the card simulator.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "postal/PhoneTransferDialog.h"
#include "reader/IfdReader.h"
#include "resources/templates/TransferInputIds.h"
#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/QtTestApplication.h"
#include "window/HeadlessHost.h"

namespace {

using namespace std::chrono_literals;
using namespace transfer_input;
using card_rig::CardSimulator;
using card_rig::kReader0;
using Window = platform::ScriptedWindow;

// The card's PIN here: one no other value holds (the demo card's own, 123456, stands in its
// accounts and in the mobile number), so a trace that held it would show.
constexpr const char* kPin = "907153";

void Press(Window& window, const TransferInputDialog& dialog, std::string_view digits) {
    for (const char digit : digits) {
        for (int k = 0; k < CVKB::kPositions; ++k) {
            if (dialog.keypad.shown[std::size_t(k)] == digit) {
                window.Click(kFirstKey + k);
            }
        }
    }
}

// The amount, the PIN and the code shown, typed on the keypad.
void Fill(Window& window, const TransferInputDialog& dialog, std::string_view pin) {
    Press(window, dialog, "1000");
    window.Click(kPinDisplay);
    Press(window, dialog, pin);
    window.Click(kVerifyCodeEdit);
    Press(window, dialog, dialog.verifyCodeImage.VerifyCode.ToUtf8());
}

class PhoneTransferStack : public ::testing::Test {
protected:
    void SetUp() override {
        CARD_RIG_NEEDS_STACK();
        ASSERT_TRUE(card.Inserted());
        ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
        form.IssuerAccount = "0000012345678908";
        form.readerType = "1";
        form.mobileBank = "812";
        form.mobileNo = "0912345678";
        form.NAGSELFAMT = "30000";
        dialog.ifd = &ifd;
        dialog.SetData(&form);
        host.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
    }

    CardSimulator card{kReader0, "postal", {}, false, kPin};
    IfdContext ifd;
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    platform::DebugCapture trace;
    platform::HeadlessHost host;
    transactionForm form;
    CTransFPOST2PHONE dialog;
};

TEST_F(PhoneTransferStack, TheRightPinOnTheCardKeepsTheCardConnected) {
    host.OnShow(221, [this](Window& window) {
        Fill(window, dialog, kPin);
        window.Click(kConfirm);
    });
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(form.PIN, kPin);
    EXPECT_EQ(form.DepositAccount, "0912345678");
    EXPECT_EQ(IFD_SelectAID(ifd), 0) << "the card answers on the kept connection";
    EXPECT_EQ(trace.Text().find(kPin), std::string::npos) << trace.Text();
}

TEST_F(PhoneTransferStack, WrongPinsOnTheCardUntilItBlocks) {
    int presses = 0;
    std::function<void(Window&)> press = [&](Window& window) {
        ++presses;
        Press(window, dialog, "000000");
        window.Click(kConfirm);
        window.After(0ms, press);
    };
    host.OnShow(221, [&](Window& window) {
        Fill(window, dialog, "000000");
        window.Click(kConfirm);
        window.After(0ms, press);
    });
    EXPECT_EQ(dialog.DoModal(), 0x6620);
    const CString wrong = u"　　　 密碼錯誤，請重新輸入！\n〈金融卡密碼若連續錯誤三次將被鎖卡〉";
    ASSERT_EQ(host.MessageBoxes().size(), 2u) << "the card blocks at the third wrong PIN";
    EXPECT_EQ(host.MessageBoxes()[0].request.text, wrong);
    EXPECT_EQ(host.MessageBoxes()[1].request.text, wrong);
    EXPECT_EQ(form.PIN, "");
    EXPECT_NE(card.Status().find("tries=0"), std::string::npos) << card.Status();
}

}  // namespace
