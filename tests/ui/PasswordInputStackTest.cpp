// The PIN step of the service password dialogs through the real card stack: pcsc-lite, pcscd
// with the vpcd driver and the card simulator.
#include <gtest/gtest.h>

#include <string>

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "reader/IfdReader.h"
#include "resources/templates/PasswordInputIds.h"
#include "services/ServicePasswordDialogs.h"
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
// accounts), so a trace that held it would show.
constexpr const char* kPin = "907153";
constexpr const char* kPassword = "135790";

void Press(Window& window, const PasswordInputDialog& dialog, std::string_view digits) {
    for (const char digit : digits) {
        for (int k = 0; k < CVKB::kPositions; ++k) {
            if (dialog.keypad.shown[std::size_t(k)] == digit) {
                window.Click(kFirstKey + k);
            }
        }
    }
}

// The password twice, the PIN and the code shown, typed on the keypad.
void Fill(Window& window, const PasswordInputDialog& dialog, std::string_view pin) {
    Press(window, dialog, kPassword);
    window.Click(password_input::kCardLessConfirm);
    Press(window, dialog, kPassword);
    window.Click(kPinDisplay);
    Press(window, dialog, pin);
    window.Click(kVerifyCodeEdit);
    Press(window, dialog, dialog.verifyCodeImage.VerifyCode.ToUtf8());
}

class PasswordInputStack : public ::testing::Test {
protected:
    void SetUp() override {
        CARD_RIG_NEEDS_STACK();
        ASSERT_TRUE(card.Inserted());
        ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
        form.readerType = "1";
        form.readerName = kReader0.name;
        dialog.ifd = &ifd;
        PasswordDialogSetData(dialog, &form);
    }

    CardSimulator card{kReader0, "postal", {}, false, kPin};
    IfdContext ifd;
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    platform::DebugCapture trace;
    platform::HeadlessHost host;
    transactionForm form;
    CardLessApply dialog;
};

TEST_F(PasswordInputStack, TheRightPinOnTheCardKeepsTheCardConnected) {
    host.OnShow(209, [this](Window& window) {
        Fill(window, dialog, kPin);
        window.Click(kConfirm);
    });
    EXPECT_EQ(dialog.DoModal(), 0);
    SecretString password;
    PasswordDialogGetPasswordDigits(dialog, password);
    EXPECT_EQ(password, kPassword);
    EXPECT_EQ(form.PIN, kPin);
    EXPECT_NE(ifd.card, 0);
    EXPECT_EQ(IFD_SelectAID(ifd), 0) << "the card answers on the kept connection";
    EXPECT_EQ(trace.Text().find(kPin), std::string::npos) << trace.Text();
    EXPECT_EQ(trace.Text().find(kPassword), std::string::npos) << trace.Text();
}

TEST_F(PasswordInputStack, ACardPulledBeforeThePressEndsWith2) {
    host.OnShow(209, [this](Window& window) {
        Fill(window, dialog, kPin);
        window.After(0ms, [this](Window& filled) {
            ASSERT_TRUE(card.Remove());
            filled.Click(kConfirm);
        });
    });
    EXPECT_EQ(dialog.DoModal(), 2) << "the reset of the connection fails";
    EXPECT_TRUE(host.MessageBoxes().empty());
    EXPECT_EQ(form.PIN, "");
}

}  // namespace
