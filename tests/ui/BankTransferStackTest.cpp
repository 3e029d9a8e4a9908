// The bank-card transfer input through the real card stack: pcsc-lite, pcscd with the vpcd driver
// and the card simulator's bank card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/BankCardDialogs.h"
#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "reader/FiscCard.h"
#include "reader/IfdReader.h"
#include "resources/templates/TransferInputIds.h"
#include "session/ATMUtility.h"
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

constexpr const char* kPin = "246810";  // the bank card's PIN

// Finds each digit on the dialog's own keypad by searching keypad.shown and clicks the key at the
// position found, kFirstKey + k. The search makes the helper independent of how the digits are
// laid out, and a digit the keypad doesn't show is passed over without a click.
void Press(Window& window, const TransferInputDialog& dialog, std::string_view digits) {
    for (const char digit : digits) {
        for (int k = 0; k < CVKB::kPositions; ++k) {
            if (dialog.keypad.shown[std::size_t(k)] == digit) {
                window.Click(kFirstKey + k);
            }
        }
    }
}

// The second agreed account of the card, the amount, the PIN and the code shown.
void Fill(Window& window, const TransferInputDialog& dialog, std::string_view pin) {
    window.Choose(kAgreedCombo, 2);
    Press(window, dialog, "1000");
    // Keypad digits go to the active field, so the PIN field is clicked first. Without this the
    // PIN's digits would follow the amount.
    window.Click(kPinDisplay);
    Press(window, dialog, pin);
    window.Click(kVerifyCodeEdit);
    // The code comes from the dialog's image object, so the test needn't know it beforehand.
    Press(window, dialog, dialog.verifyCodeImage.VerifyCode.ToUtf8());
}

class BankTransferStack : public ::testing::Test {
protected:
    // The asserts stop at the first failure, and gtest then skips the test body, so no dialog
    // opens on half-read card data.
    void SetUp() override {
        CARD_RIG_NEEDS_STACK();
        ASSERT_TRUE(card.Inserted());
        ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
        // What the command reads from the card before it opens the dialog.
        ASSERT_EQ(FISC_ReadIssuerAndAccount(ifd, form.IssuerAccount, form.IssuerId), 0);
        ASSERT_EQ(FISC_ListAccounts(ifd, accounts), 0);
        // The first test compares OutAccount with accounts.front(), which needs at least one
        // entry.
        ASSERT_FALSE(accounts.empty());
        std::vector<std::string> agreed;
        ASSERT_EQ(FISC_ListRecords1002(ifd, agreed), 0);
        form.readerType = "1";
        CATMUtility state;
        state.LoadBankList();
        // The dialog keeps pointers to ifd and form. It is declared after both and so destroyed
        // before them.
        dialog.ifd = &ifd;
        CTransFBankSetFromAccounts(dialog, accounts);
        dialog.SetData(&form, agreed, {});
        dialog.bankListText = state.BankListText;
        dialog.hasBankUpdates = 0;
        // Template 222 is answered with OK, as nobody is there to close it.
        host.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
    }

    CardSimulator card{kReader0, "bank"};
    IfdContext ifd;
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    platform::DebugCapture trace;
    platform::HeadlessHost host;
    transactionForm form;
    std::vector<std::string> accounts;
    CTransFBANK2BANK dialog;
};

TEST_F(BankTransferStack, TheRightPinOnTheCardIsAcceptedAndTheCardReleased) {
    // The script must be registered before DoModal, which returns only once the dialog has closed.
    host.OnShow(202, [this](Window& window) {
        EXPECT_EQ(window.Text(kOwnBankLabel), u"812台新商業銀行\r");
        Fill(window, dialog, kPin);
        window.Click(kConfirm);
    });
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_TRUE(host.MessageBoxes().empty());
    EXPECT_EQ(form.PIN, kPin);
    EXPECT_EQ(form.DepositBank, "81200000");
    EXPECT_EQ(form.DepositAccount, "0000555566667777");
    EXPECT_EQ(form.OutAccount, accounts.front());
    EXPECT_EQ(form.AccountIndex, "01");
    // The PIN must not show up in the debug trace, even after an accepted transfer.
    EXPECT_EQ(trace.Text().find(kPin), std::string::npos);
    IfdContext other;
    EXPECT_EQ(IFD_ConnectCard(other, kReader0.name), 0) << "the card is free again";
}

TEST_F(BankTransferStack, AWrongPinOnTheCardGivesTheBoxAndAClearedPinField) {
    host.OnShow(202, [this](Window& window) {
        Fill(window, dialog, "135790");
        window.Click(kConfirm);
        // Queued instead of run inline, so the label is read after the refusal has been handled.
        // Cancelling then closes the dialog that the wrong PIN left open.
        window.After(0ms, [](Window& refused) {
            EXPECT_EQ(refused.Text(kPinCountLabel), u"0");
            refused.Click(IDCANCEL);
        });
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    ASSERT_EQ(host.MessageBoxes().size(), 1u);
    EXPECT_EQ(host.MessageBoxes()[0].request.text,
              u"　　　 密碼錯誤，請重新輸入！\n〈金融卡密碼若連續錯誤三次將被鎖卡〉");
    EXPECT_EQ(form.PIN, "");
    EXPECT_EQ(dialog.activeField, TransferInputDialog::kPinField);
}

}  // namespace
