// The PIN step of the transfer input dialogs through the real card stack: pcsc-lite, pcscd with
// the vpcd driver and the card simulator.
#include <gtest/gtest.h>

#include <string>

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "postal/PassbookTransferDialog.h"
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

constexpr const char* kAccount = "12345690000001";

// Clicks whichever key shows the digit at this moment, so the script works with any layout the
// keypad was drawn in. A character that no key shows is passed over without a failure.
void Press(Window& window, const TransferInputDialog& dialog, std::string_view digits) {
    for (const char digit : digits) {
        for (int k = 0; k < CVKB::kPositions; ++k) {
            if (dialog.keypad.shown[std::size_t(k)] == digit) {
                window.Click(kFirstKey + k);
            }
        }
    }
}

// Account, amount, PIN and the code shown, typed on the keypad.
void Fill(Window& window, const TransferInputDialog& dialog, std::string_view pin) {
    // No field is clicked first, because the account field is already active when the dialog
    // opens.
    Press(window, dialog, kAccount);
    window.Click(kAmountDisplay);
    Press(window, dialog, "1000");
    window.Click(kPinDisplay);
    Press(window, dialog, pin);
    window.Click(kVerifyCodeEdit);
    Press(window, dialog, dialog.verifyCodeImage.VerifyCode.ToUtf8());
}

class TransferInputStack : public card_rig::StackTest<> {
protected:
    void SetUp() override {
        StackTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the card and the reader are used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(card.Inserted());
        ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
        form.IssuerId = "70000010";
        form.IssuerAccount = "0000012345678908";
        form.readerType = "1";
        dialog.ifd = &ifd;
        dialog.SetData(&form, {}, {});
        host.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
    }

    // The order of declaration matters: useClock takes clock by reference, and dialog, which is
    // given the addresses of ifd and form, comes last and so is destroyed before them.
    CardSimulator card{kReader0, "postal"};
    IfdContext ifd;
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    platform::DebugCapture trace;
    platform::HeadlessHost host;
    transactionForm form;
    CTransFPOST2DADA dialog;
};

TEST_F(TransferInputStack, TheRightPinOnTheCardIsAcceptedAndTheCardReleased) {
    host.OnShow(194, [this](Window& window) {
        Fill(window, dialog, "123456");
        window.Click(kConfirm);
    });
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(form.PIN, "123456");
    EXPECT_EQ(form.DepositAccount, kAccount);
    // The two lines must stand next to each other, so the disconnect has to be the first thing
    // traced after the connect.
    EXPECT_NE(trace.Text().find("Call IFD_ConnectCard\nCall IFD_DisConnectCard\n"),
              std::string::npos)
        << trace.Text();
    IfdContext other;
    EXPECT_EQ(IFD_ConnectCard(other, kReader0.name), 0) << "the card is free again";
}

TEST_F(TransferInputStack, WrongPinsOnTheCardUntilItBlocks) {
    int presses = 0;
    // A std::function, because the lambda names itself to queue the next round. Only the PIN is
    // typed again, since the other fields keep their input after a refusal.
    std::function<void(Window&)> press = [&](Window& window) {
        ++presses;
        Press(window, dialog, "000000");
        window.Click(kConfirm);
        window.After(0ms, press);
    };
    host.OnShow(194, [&](Window& window) {
        Fill(window, dialog, "000000");
        window.Click(kConfirm);
        window.After(0ms, press);
    });
    // The confirm in the show script and the first press each bring up a box. The second press is
    // the third wrong PIN, which ends the dialog with the status word 0x6620 and no box.
    EXPECT_EQ(dialog.DoModal(), 0x6620);
    const CString wrong = u"　　　 密碼錯誤，請重新輸入！\n〈金融卡密碼若連續錯誤三次將被鎖卡〉";
    ASSERT_EQ(host.MessageBoxes().size(), 2u) << "the card blocks at the third wrong PIN";
    EXPECT_EQ(host.MessageBoxes()[0].request.text, wrong);
    EXPECT_EQ(host.MessageBoxes()[1].request.text, wrong);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(form.PIN, "");
    EXPECT_NE(card.Status().find("tries=0"), std::string::npos) << card.Status();
}

TEST_F(TransferInputStack, ACardPulledBeforeThePressOnTheCardEndsWithTheReadersError) {
    host.OnShow(194, [this](Window& window) {
        Fill(window, dialog, "123456");
        // Queued so that the typed input has been handled before the card goes, which leaves the
        // confirm as the first action without a card.
        window.After(0ms, [this](Window& filled) {
            ASSERT_TRUE(card.Remove());
            filled.Click(kConfirm);
        });
    });
    const INT_PTR result = dialog.DoModal();
    EXPECT_LT(result, 0) << "a PC/SC error: " << result;
    EXPECT_TRUE(host.MessageBoxes().empty());
    EXPECT_EQ(form.PIN, "");
}

}  // namespace
