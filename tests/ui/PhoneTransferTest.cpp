/*
 * Runs the postal (template 221) and bank (template 220) mobile-number transfer dialogs against a
 * fake card reader and a scripted window. A test adjusts the shared form, Open builds a dialog on
 * it, and a script registered for the template id types on the keypad while DoModal runs. The
 * checks then read the result, the form, the message boxes and the commands the card received.
 * Form changes have to come before Open, which hands the form to the dialog.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bank/BankPhoneTransferDialog.h"
#include "postal/PhoneTransferDialog.h"
#include "resources/templates/TransferInputIds.h"
#include "session/TextHelpers.h"
#include "support/FakeReaderTest.h"
#include "support/QtTestApplication.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"

namespace {

using namespace std::chrono_literals;
using namespace transfer_input;
using Window = platform::ScriptedWindow;

// The simulated card's PIN: one no other value holds (the demo card's own, 123456, stands in the
// accounts here), so a trace that held it would show.
constexpr const char* kPin = "907153";
// Entries end in \r# and are found by the code in front: 812 gives the second one with its \r
// still attached, while 999 matches nothing and leaves the bank text empty.
constexpr const char16_t* kBankList = u"700瀚岳儲匯股份有限公司\r#812台新商業銀行\r#822中國信託\r#";
constexpr const char16_t* kMobileRefused = u"手機門號帳戶有誤請重新輸入";

// Returns either dialog through the base class, so one test body can drive both. The dialog writes
// its results back to the caller's form, which must outlive it.
template <class Dialog>
std::unique_ptr<TransferInputDialog> Make(transactionForm& form) {
    auto dialog = std::make_unique<Dialog>();
    dialog->SetData(&form);
    // Dropped at compile time for the postal dialog, whose sending account comes from
    // IssuerAccount in the form.
    if constexpr (std::is_same_v<Dialog, CTransFBANK2PHONE>) {
        dialog->SetFromAccounts({"00112233445566", "00998877665544"});
    }
    dialog->bankListText = kBankList;
    return dialog;
}

struct Row {
    const char* name;
    int templateId;
    std::unique_ptr<TransferInputDialog> (*make)(transactionForm&);
};

const Row kPost2Phone{"221", 221, Make<CTransFPOST2PHONE>};
const Row kBank2Phone{"220", 220, Make<CTransFBANK2PHONE>};
const Row kRows[] = {kPost2Phone, kBank2Phone};

// Looks up where each digit is shown and clicks the key at that position, so no fixed layout is
// assumed. The digits land in whichever field is active.
void Press(Window& window, const TransferInputDialog& dialog, std::string_view digits) {
    for (const char digit : digits) {
        for (int k = 0; k < CVKB::kPositions; ++k) {
            if (dialog.keypad.shown[std::size_t(k)] == digit) {
                window.Click(kFirstKey + k);
            }
        }
    }
}

// The amount (the field the dialog opens in), the PIN and the code shown.
void Fill(Window& window, const TransferInputDialog& dialog, std::string_view amount,
          std::string_view pin = kPin) {
    Press(window, dialog, amount);
    // An empty PIN stands for a reader that takes the PIN itself; the PIN display is hidden then
    // and must not be clicked.
    if (!pin.empty()) {
        window.Click(kPinDisplay);
        Press(window, dialog, pin);
    }
    window.Click(kVerifyCodeEdit);
    Press(window, dialog, dialog.verifyCodeImage.VerifyCode.ToUtf8());
}

std::vector<CString> Texts(const std::vector<platform::ShownMessageBox>& boxes) {
    std::vector<CString> texts;
    texts.reserve(boxes.size());
    for (const platform::ShownMessageBox& box : boxes) {
        texts.push_back(box.request.text);
    }
    return texts;
}

// Counts VERIFY commands, class 00 and instruction 20 in ISO 7816-4. The size is tested first so
// that a very short command is not indexed past its end.
int VerifyCommands(const FakePcsc& fake) {
    int count = 0;
    for (const cardsim::Bytes& command : fake.Commands()) {
        count += command.size() > 2 && command[0] == 0x00 && command[1] == 0x20 ? 1 : 0;
    }
    return count;
}

// Starts from a form both dialogs accept: a valid number, a bank in kBankList and a limit of
// 50000, well above the 1000 typed by the tests that are not about limits.
class PhoneTransfer : public FakeReaderTest {
protected:
    PhoneTransfer() : FakeReaderTest(PostalCardWithPin(kPin)) {}
    void SetUp() override {
        Connect();
        form.IssuerId = "81200010";
        form.IssuerAccount = "123456789012";
        form.readerType = "1";
        form.mobileBank = "812";
        form.mobileNo = "0912345678";
        form.mobileName = "\xA4\xFD\xA4\x70\xA9\xFA";  // three characters in code page 950
        form.PreferentialTimes = "3";
        form.NAGSELFAMT = "50000";
    }
    // The stop flag belongs to the message loop and not to the fixture, so one left set would
    // carry over into the next test.
    void TearDown() override { platform::MessageLoop::Current().Queue()->ClearStop(); }

    // Making the dialog already reads the form: fromAccount is ready before DoModal. The dialog
    // borrows the fixture's ifd.
    std::unique_ptr<TransferInputDialog> Open(const Row& row) {
        auto dialog = row.make(form);
        dialog->ifd = &ifd;
        return dialog;
    }

    // An accepted transfer leaves the card connected and a failed PIN check leaves it
    // disconnected, so a loop calls this to start its next round from a known session.
    void Reconnect() {
        IFD_DisConnectCard(ifd);
        Connect();
    }

    transactionForm form;
};

TEST_F(PhoneTransfer, OpensInTheAmountFieldWithThePayeeFromTheForm) {
    for (const Row& row : kRows) {
        for (const char* bank : {"812", "999"}) {
            form.mobileBank = bank;
            auto dialog = Open(row);
            platform::HeadlessHost scripted;
            scripted.OnShow(row.templateId, [&](Window& window) {
                EXPECT_EQ(dialog->activeField, TransferInputDialog::kAmountField) << row.name;
                EXPECT_EQ(window.FocusId(), kAmountDisplay) << row.name;
                EXPECT_EQ(window.Text(kMobileNoEdit), u"0912345678") << row.name;
                EXPECT_EQ(window.Text(kMobileNameEdit), Big5ToCString(form.mobileName)) << row.name;
                EXPECT_EQ(window.Text(kMobileBankEdit),
                          bank == std::string("812") ? u"812台新商業銀行\r" : u"")
                    << row.name << " " << bank;
                EXPECT_EQ(window.Control(kFraudNotice).colours.text, RGB(255, 0, 0)) << row.name;
                if (row.templateId == 221) {
                    EXPECT_EQ(window.Text(kFreeTransfers), u"3");
                    // The twelve digits of IssuerAccount are padded on the left with zeros to
                    // fourteen.
                    EXPECT_EQ(window.Text(kFromAccountEdit), u"00123456789012");
                    for (int id = kFirstKey; id <= kLastKey; ++id) {  // plain keys, no edge
                        EXPECT_EQ(window.Control(id).face.Size(), window.Control(id).rect.Size());
                    }
                } else {
                    // Still 812 in the round where mobileBank is 999, so this label does not
                    // follow the payee's bank.
                    EXPECT_EQ(window.Text(kOwnBankLabel), u"812台新商業銀行\r");
                }
                Press(window, *dialog, "7");
                // Runs after the key press, so the digit has been taken in. Capturing by reference
                // works because the captured objects live until DoModal has returned.
                window.After(0ms, [&](Window& typed) {
                    EXPECT_EQ(dialog->GetAmountDigits(), "7") << row.name;
                    typed.Click(IDCANCEL);
                });
            });
            EXPECT_EQ(dialog->DoModal(), 2) << row.name;
            // The payee's bank code reaches the form although the dialog was cancelled, and even
            // when the list does not hold it.
            EXPECT_EQ(form.DepositBank, bank) << row.name;
        }
    }
}

TEST_F(PhoneTransfer, AnIssuerAccountOfSixteenCharactersKeepsItsLastFourteen) {
    // Sixteen characters lose their first two: 0000012345678908 becomes 00012345678908.
    form.IssuerAccount = "0000012345678908";
    auto dialog = Open(kPost2Phone);
    EXPECT_EQ(dialog->fromAccount, u"00012345678908");
}

TEST_F(PhoneTransfer, AcceptedInputFillsTheForm) {
    struct Case {
        const Row& row;
        int fromAccountItem;  // -1: no choice
        const char* outAccount;
        const char* accountIndex;
    };
    // Items count from 0 and AccountIndex from 1 in two digits, so item 1 gives 02. With no choice
    // made the bank dialog uses the first account and writes 01; the postal dialog leaves both
    // fields empty.
    const Case cases[] = {
        {kPost2Phone, -1, "", ""},
        {kBank2Phone, -1, "00112233445566", "01"},
        {kBank2Phone, 1, "00998877665544", "02"},
    };
    for (const Case& c : cases) {
        form.OutAccount.clear();
        form.AccountIndex.clear();
        Reconnect();
        auto dialog = Open(c.row);
        platform::HeadlessHost scripted;
        // Answers the alert box, template 222, with OK, its answer for going on.
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        scripted.OnShow(c.row.templateId, [&](Window& window) {
            if (c.fromAccountItem >= 0) {
                window.Choose(kFromAccountCombo, c.fromAccountItem);
            }
            Fill(window, *dialog, "1000");
            window.Click(kConfirm);
        });
        EXPECT_EQ(dialog->DoModal(), 0) << c.row.name;
        EXPECT_TRUE(scripted.MessageBoxes().empty()) << c.row.name;
        EXPECT_EQ(form.DepositAccount, "0912345678") << c.row.name;
        EXPECT_EQ(form.DepositBank, "812") << c.row.name;
        EXPECT_EQ(form.transAmount, "1000") << c.row.name;
        EXPECT_EQ(form.PIN, kPin) << c.row.name;
        EXPECT_EQ(form.OutAccount, c.outAccount) << c.row.name;
        EXPECT_EQ(form.AccountIndex, c.accountIndex) << c.row.name;
        EXPECT_EQ(fake.OpenCards(), 1u) << c.row.name << ": the card stays connected";
        const std::string line =
            std::string("call BtnConfirm In ") +
            (c.row.templateId == 221 ? "CTransFPOST2PHONE\n" : "CTransFBANK2PHONE\n");
        EXPECT_EQ(trace.Text().rfind(line, 0), 0u) << trace.Text();
        EXPECT_EQ(trace.Text().find(kPin), std::string::npos) << trace.Text();
    }
}

TEST_F(PhoneTransfer, AMobileNumberThatCanNeverPassIsRefusedAtEveryPress) {
    for (const Row& row : kRows) {
        for (const char* number : {"", "09123456789", "09a2345678"}) {
            form.mobileNo = number;
            Reconnect();
            auto dialog = Open(row);
            platform::HeadlessHost scripted;
            scripted.OnShow(row.templateId, [&](Window& window) {
                // Filled once: a refused number leaves the entries standing, so the second press
                // meets the same refusal without new typing.
                Fill(window, *dialog, "1000");
                window.Click(kConfirm);
                window.After(0ms, [](Window& again) {
                    again.Click(kConfirm);
                    again.After(0ms, [](Window& last) { last.Click(IDCANCEL); });
                });
            });
            const std::string name = std::string(row.name) + " \"" + number + "\"";
            EXPECT_EQ(dialog->DoModal(), 2) << name;
            EXPECT_EQ(Texts(scripted.MessageBoxes()),
                      (std::vector<CString>{kMobileRefused, kMobileRefused}))
                << name;
            // Two presses send two VERIFY commands although the number was bad from the start.
            // Checking the number first would change this count.
            EXPECT_EQ(VerifyCommands(fake), 2) << name << ": the PIN is checked first";
            EXPECT_EQ(form.PIN, "") << name;
        }
    }
}

TEST_F(PhoneTransfer, Limits) {
    struct Case {
        const Row& row;
        const char* limit;
        const char* amount;
        const char16_t* refusal;  // null: accepted
    };
    // For the postal dialog a limit of 0, empty or not a number means 30000; the bank dialog takes
    // 0 or empty as a real limit of 0 and refuses even 1. The message pads the limit to five
    // places with the sign counted in, so 5000 reads 05000 and -5 reads -0005. The amount
    // 9999999999 does not fit in 32 bits and must still count as too large.
    const Case cases[] = {
        {kPost2Phone, "0", "30000", nullptr},
        {kPost2Phone, "0", "30001", u"轉帳金額不可超過 30000, 請重新輸入"},
        {kPost2Phone, "", "30001", u"轉帳金額不可超過 30000, 請重新輸入"},
        {kPost2Phone, "abc", "30001", u"轉帳金額不可超過 30000, 請重新輸入"},
        {kPost2Phone, "-5", "1", u"轉帳金額不可超過 -0005, 請重新輸入"},
        {kPost2Phone, "5000", "5000", nullptr},
        {kPost2Phone, "5000", "5001", u"轉帳金額不可超過 05000, 請重新輸入"},
        {kPost2Phone, "0", "9999999999", u"轉帳金額不可超過 30000, 請重新輸入"},
        {kBank2Phone, "", "1", u"轉帳金額不可超過 00000, 請重新輸入"},
        {kBank2Phone, "0", "1", u"轉帳金額不可超過 00000, 請重新輸入"},
        {kBank2Phone, "5000", "5000", nullptr},
        {kBank2Phone, "5000", "5001", u"轉帳金額不可超過 05000, 請重新輸入"},
    };
    for (const Case& c : cases) {
        const std::string name =
            std::string(c.row.name) + " limit \"" + c.limit + "\" amount " + c.amount;
        form.NAGSELFAMT = c.limit;
        Reconnect();
        auto dialog = Open(c.row);
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        scripted.OnShow(c.row.templateId, [&](Window& window) {
            Fill(window, *dialog, c.amount);
            window.Click(kConfirm);
            // These checks concern refusals; an accepted amount ends the dialog with 0 at Confirm.
            window.After(0ms, [&](Window& refused) {
                EXPECT_EQ(dialog->GetAmountDigits(), "") << name << ": the amount is cleared";
                EXPECT_EQ(dialog->activeField, TransferInputDialog::kAmountField) << name;
                refused.Click(IDCANCEL);
            });
        });
        EXPECT_EQ(dialog->DoModal(), c.refusal == nullptr ? 0 : 2) << name;
        const std::vector<CString> expected =
            c.refusal == nullptr ? std::vector<CString>{} : std::vector<CString>{c.refusal};
        EXPECT_EQ(Texts(scripted.MessageBoxes()), expected) << name;
    }
}

TEST_F(PhoneTransfer, APinTheReaderTakesLeavesTheFormsPin) {
    for (const Row& row : kRows) {
        // With this reader type the dialog hides its PIN fields and sends no VERIFY, so the text
        // put into form.PIN here must come through untouched.
        form.readerType = "2";
        form.PIN = "as the command set it";
        auto dialog = Open(row);
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        scripted.OnShow(row.templateId, [&](Window& window) {
            EXPECT_FALSE(window.IsVisible(kPinDisplay)) << row.name;
            EXPECT_FALSE(window.IsVisible(kPinCountLabel)) << row.name;
            Fill(window, *dialog, "1000", "");
            window.Click(kConfirm);
        });
        EXPECT_EQ(dialog->DoModal(), 0) << row.name;
        EXPECT_EQ(form.PIN, "as the command set it") << row.name;
        EXPECT_EQ(VerifyCommands(fake), 0) << row.name;
    }
}

TEST_F(PhoneTransfer, PinChecksThatFailEndTheDialogWithTheirCode) {
    struct Case {
        const char* name;
        std::function<void(FakePcsc&)> inject;
        int result;
    };
    // A two-byte error status becomes the result as it stands, so 6983 gives 0x6983. A one-byte
    // answer holds no complete status word and gives 8900, in decimal.
    const Case cases[] = {
        {"6620", [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("6620")); }, 0x6620},
        {"another status word",
         [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("6983")); }, 0x6983},
        {"a short answer", [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("90")); },
         8900},
    };
    for (const Row& row : kRows) {
        for (const Case& c : cases) {
            Reconnect();
            auto dialog = Open(row);
            c.inject(fake);
            platform::HeadlessHost scripted;
            scripted.OnShow(row.templateId, [&](Window& window) {
                Fill(window, *dialog, "1000");
                window.Click(kConfirm);
            });
            EXPECT_EQ(dialog->DoModal(), c.result) << row.name << " " << c.name;
            EXPECT_TRUE(scripted.MessageBoxes().empty()) << row.name << " " << c.name;
            EXPECT_EQ(form.PIN, "") << row.name << " " << c.name;
            EXPECT_EQ(form.DepositAccount, "") << row.name << " " << c.name;
            EXPECT_EQ(fake.OpenCards(), 0u) << row.name << " " << c.name;
        }
    }
}

TEST_F(PhoneTransfer, NoCardSessionEndsWith2) {
    for (const Row& row : kRows) {
        auto dialog = Open(row);
        // Cleared after Open, which sets it. Confirm then ends the dialog with 2, the same result
        // as a cancel, and shows no message.
        dialog->ifd = nullptr;
        platform::HeadlessHost scripted;
        scripted.OnShow(row.templateId, [&](Window& window) {
            Fill(window, *dialog, "1000");
            window.Click(kConfirm);
        });
        EXPECT_EQ(dialog->DoModal(), 2) << row.name;
        EXPECT_TRUE(scripted.MessageBoxes().empty()) << row.name;
    }
}

}  // namespace
