/*
 * Drives four transfer dialogs (templates 198, 202, 203 and 205) through scripted windows and a
 * simulated card, and checks what they write to the form, which message boxes appear and what
 * DoModal returns. A test builds its dialog with Open, registers a script with OnShow for the
 * dialog's template, and then calls DoModal, which runs the script. Scripts put later steps in
 * nested After(0ms) calls, so that a choice or click has been handled before its effect is
 * checked. The dialogs write to the fixture's form and use its reader through pointers, so tests
 * that loop over several dialogs reset the form, and mostly the card connection, between rounds. A
 * result of 0 means accepted input, 2 a cancelled dialog, and other values a failed PIN check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bank/BankCardDialogs.h"
#include "postal/PassbookToBankDialog.h"
#include "resources/templates/TransferInputIds.h"
#include "session/ATMUtility.h"
#include "session/TextHelpers.h"
#include "support/FakeReaderTest.h"
#include "toolkit/BankCodeList.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"

namespace {

using namespace std::chrono_literals;
using namespace transfer_input;
using Window = platform::ScriptedWindow;

// The simulated card's PIN: one no other value holds (the demo card's own, 123456, stands in the
// accounts here), so a trace that held it would show.
constexpr const char* kPin = "907153";
// Shared by two kinds of refusal: a list entry the dialog does not take, and an account whose
// digits fail their check at confirm. AccountRules compares against it to tell a refusal of
// content from one of length.
constexpr const char16_t* kAccountError = u"您輸入的帳號資料錯誤，請查明後再做！";
// The order matters: the form's AccountIndex is the position counted from one in two digits, so
// the first account gives "01" and the third "03". The first is also the IssuerAccount set by
// ResetForm.
const std::vector<std::string> kCardAccounts = {"00012345678901", "00098765432109",
                                                "00011122233344"};

// Gives the dialog classes one common signature, so that a Row can hold the maker as a plain
// function pointer. The caller owns the new dialog.
template <class Dialog>
std::unique_ptr<TransferInputDialog> Make() {
    return std::make_unique<Dialog>();
}

// What the tests need to know about one dialog to run the same script on it. The two flags choose
// the steps: bankCombo decides whether a bank must be chosen first, bankCard whether Open supplies
// card accounts.
struct Row {
    const char* name;
    int templateId;
    std::unique_ptr<TransferInputDialog> (*make)();
    bool bankCombo;       // combo 1056: a bank is chosen before an account is typed
    bool bankCard;        // the source account is one of the card's
    // The accepted length differs by dialog: 16 digits for 198 and 202, 14 for 203, and 15
    // beginning with 7000010 for 205.
    const char* account;  // a good typed account
    // The form holds the three-digit bank code filled up with five zeros, so bank 812 becomes
    // "81200000" and the postal dialogs end with "70000000".
    const char* depositBank;
    // The value of activeField after the account has been refused at confirm: 2 in dialog 198, 3
    // in the other three.
    int accountField;
};

// The references below pick rows by position, so a new row belongs at the end, or the indexes must
// change with it.
const Row kRows[] = {
    {"198", 198, Make<CTransFPOST2BANK>, true, false, "0123456789012345", "81200000", 2},
    {"202", 202, Make<CTransFBANK2BANK>, true, true, "0123456789012345", "81200000", 3},
    {"203", 203, Make<CTransFBANK2DADA>, false, true, "12345690000001", "70000000", 3},
    {"205", 205, Make<CTransFBANK2DADATrans>, false, true, "700001012345678", "70000000", 3},
};
// These are references into kRows, not copies, so tests can tell the dialogs apart by address, as
// in c.row == &k198.
const Row& k198 = kRows[0];
const Row& k202 = kRows[1];
const Row& k203 = kRows[2];
const Row& k205 = kRows[3];

// Loads the list into a temporary CATMUtility and returns the text by value, since the object is
// gone when the function returns.
CString BuiltInList() {
    CATMUtility state;
    state.LoadBankList();
    return state.BankListText;
}

// Finds the control for a digit by searching what the keypad shows now, because a digit has no
// fixed key. If position 4 shows '7', the result for '7' is kFirstKey + 4. A digit that is not
// shown fails the test without stopping it, and the first key is returned so that the script can
// run on to its end.
int KeyOf(const TransferInputDialog& dialog, char digit) {
    for (int k = 0; k < CVKB::kPositions; ++k) {
        if (dialog.keypad.shown[std::size_t(k)] == digit) {
            return kFirstKey + k;
        }
    }
    ADD_FAILURE() << "no key shows " << digit;
    return kFirstKey;
}

// Digits go to whichever field is active, so a caller first clicks the display it wants. The key
// is looked up again for each digit, which keeps this correct even if the keypad changes between
// two clicks.
void Press(Window& window, const TransferInputDialog& dialog, std::string_view digits) {
    for (const char digit : digits) {
        window.Click(KeyOf(dialog, digit));
    }
}

// Returns the first item that starts with the prefix, so a bank can be found by its code without
// knowing its name or position. With no match the test fails and item 0 is returned, which in the
// bank combo is the "==" placeholder.
int ItemOf(const Window& window, int combo, const CString& prefix) {
    const CStringArray& items = window.Control(combo).items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Left(prefix.GetLength()) == prefix) {
            return static_cast<int>(i);
        }
    }
    ADD_FAILURE() << "no item begins with " << prefix.ToUtf8();
    return 0;
}

// Chooses bank 812 where the dialog has a bank combo, then types the account.
void TypeAccount(Window& window, const Row& row, const TransferInputDialog& dialog,
                 std::string_view account) {
    // The bank has to come first: in these dialogs a click on the account display with no bank
    // chosen brings up a message box asking for one.
    if (row.bankCombo) {
        window.Choose(kBankCodeCombo, ItemOf(window, kBankCodeCombo, u"812"));
    }
    window.Click(kAccountDisplay);
    Press(window, dialog, account);
}

// The amount, the PIN and the code shown, then the confirm button.
void FillRestAndConfirm(Window& window, const TransferInputDialog& dialog,
                        std::string_view pin = kPin) {
    window.Click(kAmountDisplay);
    Press(window, dialog, "1000");
    // An empty PIN skips the field altogether. It is used for reader type "2", where no PIN is
    // entered, and for a second confirm after the card has already accepted the PIN.
    if (!pin.empty()) {
        window.Click(kPinDisplay);
        Press(window, dialog, pin);
    }
    window.Click(kVerifyCodeEdit);
    // The code is read from the dialog at the moment of typing, so it matches the image held then,
    // even if an earlier confirm was refused.
    Press(window, dialog, dialog.verifyCodeImage.VerifyCode.ToUtf8());
    window.Click(kConfirm);
}

// Keeps the texts in the order shown, so one comparison checks wording, order and count together.
// An empty result means that no box appeared.
std::vector<CString> Texts(const std::vector<platform::ShownMessageBox>& boxes) {
    std::vector<CString> texts;
    texts.reserve(boxes.size());
    for (const platform::ShownMessageBox& box : boxes) {
        texts.push_back(box.request.text);
    }
    return texts;
}

// Counts the VERIFY commands sent to the card, recognised by class byte 00 and instruction byte
// 20. The size is tested first, so a very short command is passed over before its bytes are read.
int VerifyCommands(const FakePcsc& fake) {
    int count = 0;
    for (const cardsim::Bytes& command : fake.Commands()) {
        count += command.size() > 2 && command[0] == 0x00 && command[1] == 0x20 ? 1 : 0;
    }
    return count;
}

// GoogleTest makes a new fixture for each test, but the rounds of a loop inside one test share the
// same form, reader and trace. What one round leaves behind is seen by the next unless the test
// resets it.
class BankTransferInput : public FakeReaderTest {
protected:
    BankTransferInput() : FakeReaderTest(PostalCardWithPin(kPin)) {}
    void SetUp() override {
        Connect();
        ResetForm();
        // Template 222 is the alert that a refusal opens on top of the dialog. Pressing OK here
        // lets the script go on instead of waiting in the nested modal window. Handlers belong to
        // a host, so tests with a host of their own register this again.
        host.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
    }
    // The message loop is reached through Current() and is not a member of the fixture, so a stop
    // left on its queue could reach the next test's DoModal.
    void TearDown() override { platform::MessageLoop::Current().Queue()->ClearStop(); }

    // Assigning an empty form first removes what an earlier dialog wrote, such as DepositBank, PIN
    // and OutAccount. The form keeps its address, so a dialog that already holds a pointer to it
    // sees the new values.
    void ResetForm() {
        form = {};
        form.IssuerId = "81200000";
        form.IssuerAccount = "00012345678901";
        form.readerType = "1";
        form.AGSELFAMT = "50000";
        form.NAGSELFAMT = "30000";
    }

    // Gives a round a known starting point of one open card. A round with a PIN check ends with no
    // card open, while one with reader type "2" leaves the card open.
    void Reconnect() {
        IFD_DisConnectCard(ifd);
        Connect();
    }

    // Builds a dialog ready for DoModal. It keeps plain pointers to the fixture's reader and form,
    // so it must not outlive the fixture. The agreed and common lists are passed in raw form, as
    // each dialog expects them; with the defaults both combos hold just their first, informative
    // item.
    std::unique_ptr<TransferInputDialog> Open(const Row& row,
                                              const std::vector<std::string>& agreed = {},
                                              const std::vector<std::string>& common = {},
                                              const std::vector<std::string>& updates = {}) {
        auto dialog = row.make();
        dialog->ifd = &ifd;
        // Dialog 198 gets no card accounts: its source account is the form's IssuerAccount, which
        // it shows in an edit field. The other three end at once if this call is left out.
        if (row.bankCard) {
            CTransFBankSetFromAccounts(*dialog, kCardAccounts);
        }
        dialog->SetData(&form, agreed, common);
        dialog->bankListText = bankList;
        // The flag is set together with the data, so a dialog opened without updates keeps its
        // default and shows the built-in bank names.
        if (!updates.empty()) {
            dialog->SetBankUpdates(updates);
            dialog->hasBankUpdates = 1;
        }
        return dialog;
    }

    platform::HeadlessHost host;
    transactionForm form;
    CString bankList = BuiltInList();
};

// Runs eight rounds, four dialogs with two reader types. With type "1" the PIN is typed, checked
// on the card and stored in the form; with type "2" it is left out, the form's PIN stays empty and
// the card stays connected.
TEST_F(BankTransferInput, AcceptedInputFillsTheForm) {
    for (const Row& row : kRows) {
        for (const char* readerType : {"1", "2"}) {
            ResetForm();
            form.readerType = readerType;
            Reconnect();
            auto dialog = Open(row);
            // A host made for the round starts with no recorded message boxes, so the check for an
            // empty list covers this round alone.
            platform::HeadlessHost scripted;
            scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
            scripted.OnShow(row.templateId, [&](Window& window) {
                EXPECT_EQ(dialog->activeField, 1) << row.name;
                TypeAccount(window, row, *dialog, row.account);
                FillRestAndConfirm(window, *dialog, form.readerType == "1" ? kPin : "");
            });
            const std::string what = std::string(row.name) + " reader type " + readerType;
            EXPECT_EQ(dialog->DoModal(), 0) << what;
            EXPECT_TRUE(scripted.MessageBoxes().empty()) << what;
            EXPECT_EQ(form.DepositBank, row.depositBank) << what;
            EXPECT_EQ(form.DepositAccount, row.account) << what;
            EXPECT_EQ(form.transAmount, "1000") << what;
            EXPECT_EQ(form.PIN, form.readerType == "1" ? kPin : "") << what;
            EXPECT_EQ(form.OutAccount, row.bankCard ? kCardAccounts[0] : "") << what;
            EXPECT_EQ(form.AccountIndex, row.bankCard ? "01" : "") << what;
            // The source tells where the account came from: 1 for the agreed list, 2 for typed
            // digits, 3 for the common list. The refusal test below covers the other two values.
            EXPECT_EQ(dialog->transfereeSource, 2) << what;
            EXPECT_EQ(fake.OpenCards(), form.readerType == "1" ? 0u : 1u)
                << what << ": disconnected after the PIN check";

            const std::string debug = trace.Text();
            const std::string line =
                "call BtnConfirm In " + CString(dialog->variant.className).ToUtf8();
            EXPECT_NE(debug.find(line), std::string::npos) << what << ": " << debug;
            EXPECT_EQ(debug.find(kPin), std::string::npos) << what;
            // Compares two truth values, so it checks both directions: dialog 202 must write the
            // two list headings, and the other dialogs must not.
            EXPECT_EQ(debug.find("agreed acount:\ncommon acount:\n") != std::string::npos,
                      row.templateId == 202)
                << what;
            // The trace grows from round to round. Without this, a line written in the first round
            // of a dialog would satisfy the search in its second.
            trace.Clear();
        }
    }
}

TEST_F(BankTransferInput, HowEachDialogOpens) {
    // A card entry is an eight-digit bank field followed by the account. "81200001" +
    // "0001234567890123" is shown as "812-0001234567890123": the first three digits are the bank
    // code, and the other five are not shown.
    const std::vector<std::string> agreed = {"812000010001234567890123", "700000011234569000000"};
    for (const Row& row : kRows) {
        auto dialog = Open(row, row.bankCard ? agreed : std::vector<std::string>{});
        host.OnShow(row.templateId, [&](Window& window) {
            if (row.bankCombo) {
                EXPECT_EQ(window.Selection(kBankCodeCombo), 0) << row.name;
                EXPECT_EQ(window.Control(kBankCodeCombo).items.front().Left(2), u"==");
                // The count includes the placeholder at item 0.
                EXPECT_EQ(window.Control(kBankCodeCombo).items.size(), 215u) << row.name;
            }
            EXPECT_EQ(window.Control(kCommonCombo).items.front(),
                      CString(u"查無設定常用帳號") + CString(u' ', 40))
                << row.name;
            if (row.bankCard) {
                EXPECT_EQ(window.Control(kFromAccountCombo).items.size(), 3u) << row.name;
                EXPECT_EQ(window.Selection(kFromAccountCombo), 0) << row.name;
                EXPECT_EQ(window.Text(kOwnBankLabel), u"812台新商業銀行\r") << row.name;
                const CStringArray& items = window.Control(kAgreedCombo).items;
                std::vector<CString> expected = {CString(u"==請選擇約定轉入帳號==") +
                                                 CString(u' ', 60)};
                // Dialog 202 lists entries of both banks. Dialogs 203 and 205 leave out the 812
                // entry and list the one of bank 700, so their combo has one item fewer.
                if (row.templateId == 202) {
                    expected.push_back(CString(u"812-0001234567890123") + CString(u' ', 70));
                }
                expected.push_back(CString(u"700-1234569000000") + CString(u' ', 70));
                EXPECT_EQ(items, expected) << row.name;
            } else {
                EXPECT_EQ(window.Text(kFromAccountEdit), u"00012345678901");
                // Plain keys and displays: no edge around a key's face or a display's picture.
                for (int id = kFirstKey; id <= kLastKey; ++id) {
                    EXPECT_EQ(window.Control(id).face.Size(), window.Control(id).rect.Size());
                }
                for (const int id : {kAccountDisplay, kAmountDisplay}) {
                    EXPECT_EQ(window.Control(id).image.Size(), window.Control(id).rect.Size());
                }
            }
            if (row.templateId == 205) {
                EXPECT_EQ(window.Text(kGiroHint), u"請輸入「7000010」+8碼「劃撥帳號」，共15碼。");
            }
            window.Click(IDCANCEL);
        });
        // The script leaves by IDCANCEL, so a different result would mean that the dialog ended
        // before the script reached its last step.
        EXPECT_EQ(dialog->DoModal(), 2) << row.name;
    }
}

TEST_F(BankTransferInput, OwnBankLabelFollowsTheUpdatesWhereTheDialogAppliesThem) {
    for (const Row* row : {&k202, &k203, &k205}) {
        // The update entry is Big5 text: the code 812, the letter U and the new name. Dialogs 203
        // and 205 show "812新名銀行" from it, while 202 keeps the built-in name with its trailing
        // carriage return.
        auto dialog = Open(*row, {}, {}, {CStringToBig5(u"812U新名銀行")});
        host.OnShow(row->templateId, [&](Window& window) {
            EXPECT_EQ(window.Text(kOwnBankLabel),
                      row->templateId == 202 ? u"812台新商業銀行\r" : u"812新名銀行")
                << row->name;
            window.Click(IDCANCEL);
        });
        dialog->DoModal();
    }
}

TEST_F(BankTransferInput, ABankCardDialogWithoutCardAccountsEndsAtOnce) {
    for (const Row* row : {&k202, &k203, &k205}) {
        // Made without Open, which would fill in the card accounts whose absence is tested here.
        auto dialog = row->make();
        dialog->ifd = &ifd;
        dialog->SetData(&form, {}, {});
        // The result 2 is the same as for a cancelled dialog, so it cannot show by itself that no
        // window opened. The flag does: the script would set it.
        bool shown = false;
        host.OnShow(row->templateId, [&shown](Window&) { shown = true; });
        EXPECT_EQ(dialog->DoModal(), 2) << row->name;
        EXPECT_FALSE(shown) << row->name;
        EXPECT_TRUE(form.OutAccount.empty()) << row->name;
    }
}

TEST_F(BankTransferInput, TheSourceAccountIsTheChosenCardAccount) {
    // With -1 the combo is left as it opened, on item 0, so the first account and "01" are
    // expected. Choosing item 2 must give the third account and "03".
    for (const int chosen : {-1, 2}) {
        Reconnect();
        ResetForm();
        auto dialog = Open(k202);
        host.OnShow(202, [&](Window& window) {
            if (chosen >= 0) {
                window.Choose(kFromAccountCombo, chosen);
            }
            TypeAccount(window, k202, *dialog, "1234");
            window.After(0ms, [&](Window& typed) {
                EXPECT_EQ(dialog->activeField, 3) << "choosing a source keeps the field";
                FillRestAndConfirm(typed, *dialog);
            });
        });
        EXPECT_EQ(dialog->DoModal(), 0);
        EXPECT_EQ(form.OutAccount, kCardAccounts[chosen < 0 ? 0 : std::size_t(chosen)]);
        EXPECT_EQ(form.AccountIndex, chosen < 0 ? "01" : "03");
    }
}

TEST_F(BankTransferInput, TheBankChoiceWritesDepositBankAtOnce) {
    // Dialog 198 reads another entry format than the card dialogs: the account, a '$', then the
    // bank code with its name. Here the account is 0123456789012 and the bank 812.
    const std::vector<std::string> agreed = {CStringToBig5(u"0123456789012$812台新銀行")};
    struct Case {
        const char* name;
        const Row* row;
        std::vector<std::string> agreed;
    };
    const Case cases[] = {
        {"198", &k198, agreed},
        {"202", &k202, {"812000010001234567890123"}},
    };
    for (const Case& c : cases) {
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        ResetForm();
        auto dialog = Open(*c.row, c.agreed);
        scripted.OnShow(c.row->templateId, [&](Window& window) {
            // With no bank chosen this click brings up the one message box expected at the end.
            // The clicks and choices that follow must not add another.
            window.Click(kAccountDisplay);  // no bank yet
            window.After(0ms, [&](Window& asked) {
                const int bank822 = ItemOf(asked, kBankCodeCombo, u"822");
                asked.Choose(kBankCodeCombo, bank822);
                // bank822 is captured by value because it is a local of the enclosing step, which
                // has returned by the time this one runs. The dialog, the form and the case can be
                // captured by reference, as they live until DoModal returns.
                asked.After(0ms, [&, bank822](Window& w) {
                    EXPECT_EQ(form.DepositBank, "82200000") << c.name;
                    EXPECT_EQ(dialog->depositBankText, u"82200000") << c.name;
                    w.Choose(kBankCodeCombo, 0);  // the placeholder keeps the bank
                    // Choosing a list entry replaces the bank as well as the account: DepositBank
                    // goes from 82200000 to 81200000, and the bank combo returns to its
                    // placeholder, since the bank now comes from the entry.
                    w.Choose(kAgreedCombo, 1);
                    w.After(0ms, [&, bank822](Window& listed) {
                        EXPECT_EQ(form.DepositBank, "81200000") << c.name;
                        EXPECT_EQ(listed.Selection(kBankCodeCombo), 0) << c.name;
                        EXPECT_EQ(dialog->activeField, 4) << c.name;
                        EXPECT_EQ(dialog->GetAccountDigits(),
                                  c.row == &k198 ? "0123456789012" : "0001234567890123")
                            << c.name;
                        // The list and the bank combo exclude each other. Choosing a bank resets
                        // the agreed combo to item 0 and empties the account, so an account from
                        // bank 812 cannot be sent with bank 822.
                        listed.Choose(kBankCodeCombo, bank822);  // drops the list choice
                        listed.After(0ms, [&](Window& dropped) {
                            EXPECT_EQ(form.DepositBank, "82200000") << c.name;
                            EXPECT_EQ(dropped.Selection(kAgreedCombo), 0) << c.name;
                            EXPECT_EQ(dialog->GetAccountDigits(), "") << c.name;
                            dropped.Click(IDCANCEL);
                        });
                    });
                });
            });
        });
        EXPECT_EQ(dialog->DoModal(), 2) << c.name;
        // The two dialogs word the question differently, by one character, so the expected text
        // depends on the row.
        EXPECT_EQ(Texts(scripted.MessageBoxes()),
                  std::vector<CString>{c.row == &k198 ? u"請選擇一銀行代號" : u"請選擇銀行代號"})
            << c.name;
    }
}

TEST_F(BankTransferInput, ThePassbookToBankAgreedEntryShowsItsBankFirst) {
    // A common entry begins with the three-digit bank code, then has the account, a '$' and an
    // alias. "81277777$alias" is therefore bank 812 with account 77777, and the alias does not
    // become part of the account.
    auto dialog = Open(k198, {CStringToBig5(u"0123456789012$812台新銀行")}, {"81277777$alias"});
    host.OnShow(198, [&](Window& window) {
        EXPECT_EQ(window.Control(kAgreedCombo).items.at(1),
                  CString(u"812台新銀行 0123456789012") + CString(u' ', 60));
        EXPECT_EQ(window.Control(kCommonCombo).items.front(),
                  CString(u"==選擇常用帳號==") + CString(u' ', 64));
        window.Choose(kCommonCombo, 1);
        window.After(0ms, [&](Window& w) {
            EXPECT_EQ(form.DepositBank, "81200000");
            EXPECT_EQ(dialog->GetAccountDigits(), "77777");
            w.Click(IDCANCEL);
        });
    });
    EXPECT_EQ(dialog->DoModal(), 2);
    EXPECT_TRUE(host.MessageBoxes().empty());
}

TEST_F(BankTransferInput, ThePostalSideOfTheBankCardTakesOnlyItsOwnEntries) {
    // Only bank 700 in the agreed list; a common entry of another bank is refused.
    for (const Row* row : {&k203, &k205}) {
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        auto dialog = Open(*row, {"812000010001234567890123"}, {"81212345678$v"});
        scripted.OnShow(row->templateId, [&](Window& window) {
            // The only agreed entry belongs to bank 812, so it is left out and just the
            // placeholder remains. The combo stays enabled even so.
            EXPECT_EQ(window.Control(kAgreedCombo).items,
                      std::vector<CString>{CString(u"==請選擇約定轉入帳號==") + CString(u' ', 60)});
            EXPECT_TRUE(window.IsEnabled(kAgreedCombo));
            window.Click(kAccountDisplay);  // no question for a bank
            window.After(0ms, [&](Window& w) {
                EXPECT_EQ(dialog->activeField, 3) << row->name;
                // The common list is not filtered in advance: the 812 entry can be chosen, and is
                // refused at that point by a message box and a return to item 0.
                w.Choose(kCommonCombo, 1);
                w.After(0ms, [&](Window& refused) {
                    EXPECT_EQ(refused.Selection(kCommonCombo), 0) << row->name;
                    refused.Click(IDCANCEL);
                });
            });
        });
        EXPECT_EQ(dialog->DoModal(), 2);
        EXPECT_EQ(Texts(scripted.MessageBoxes()), std::vector<CString>{kAccountError}) << row->name;
        EXPECT_TRUE(form.DepositBank.empty()) << row->name;
    }
}

TEST_F(BankTransferInput, ARefusedEntryLeavesTheOtherChoicesAsTheyWere) {
    const std::string pageAgreed = CStringToBig5(u"0123456789012$812台新銀行");
    // Has 17 account digits, one more than dialog 198 accepts, so it appears in the list but is
    // refused when chosen.
    const std::string pageAgreed17 = CStringToBig5(u"01234567890123456$812台新銀行");
    // Each case makes a valid choice first and then a refused one, and records what must survive.
    // A refusal keeps the bank, the source and the account, with one exception: if the refused
    // entry is in the same list as the account in use, that account is dropped.
    struct Case {
        const char* name;
        const Row* row;
        std::vector<std::string> agreed;
        std::vector<std::string> common;
        int before;        // the combo whose item 1 is chosen first; 0: bank 822 and "12" typed
        int refused;       // the combo whose last item is refused
        int source;        // transfereeSource after the refusal
        std::string kept;  // the account after the refusal
        const char* depositBank;
    };
    const Case cases[] = {
        {"202: a typed account", &k202, {}, {"8$x"}, 0, kCommonCombo, 2, "12", "82200000"},
        {"198: a typed account", &k198, {}, {"8$x"}, 0, kCommonCombo, 2, "12", "82200000"},
        {"202: an agreed entry",
         &k202,
         {"812000010001234567890123"},
         {"8$x"},
         kAgreedCombo,
         kCommonCombo,
         1,
         "0001234567890123",
         "81200000"},
        {"198: a common entry",
         &k198,
         {pageAgreed17},
         {"81277777$alias"},
         kCommonCombo,
         kAgreedCombo,
         3,
         "77777",
         "81200000"},
        {"203: an agreed entry, then a common one of another bank",
         &k203,
         {"7000000112345690000001"},
         {"81212345678$v"},
         kAgreedCombo,
         kCommonCombo,
         1,
         "12345690000001",
         "70000000"},
        {"205: an agreed entry, then a common one of another bank",
         &k205,
         {"70000001700001012345678"},
         {"81212345678$v"},
         kAgreedCombo,
         kCommonCombo,
         1,
         "700001012345678",
         "70000000"},
        {"202: the entry refused drops the account of its own list",
         &k202,
         {},
         {"81277777$alias", "8$x"},
         kCommonCombo,
         kCommonCombo,
         3,
         "",
         "81200000"},
        {"198: likewise",
         &k198,
         {pageAgreed, pageAgreed17},
         {},
         kAgreedCombo,
         kAgreedCombo,
         1,
         "",
         "81200000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reconnect();
        ResetForm();
        auto dialog = Open(*c.row, c.agreed, c.common);
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        // Declared outside the script because the later steps read it after the script has
        // returned. It stays 0 when a list entry supplies the bank, which is also where such a
        // choice leaves the bank combo.
        int bank = 0;
        scripted.OnShow(c.row->templateId, [&](Window& window) {
            if (c.before == 0) {
                bank = ItemOf(window, kBankCodeCombo, u"822");
                window.Choose(kBankCodeCombo, bank);
                window.Click(kAccountDisplay);
                Press(window, *dialog, "12");
            } else {
                window.Choose(c.before, 1);
            }
            const bool agreed = c.refused == kAgreedCombo;
            // Item 0 is the placeholder, so entry n of the list is item n and the size of the list
            // is the index of its last entry.
            window.Choose(c.refused, int((agreed ? c.agreed : c.common).size()));
            window.After(0ms, [&](Window& refused) {
                EXPECT_EQ(Texts(scripted.MessageBoxes()), std::vector<CString>{kAccountError});
                EXPECT_EQ(refused.Selection(c.refused), 0);
                if (c.before != 0 && c.before != c.refused) {
                    EXPECT_EQ(refused.Selection(c.before), 1);
                }
                if (c.row->bankCombo) {
                    EXPECT_EQ(refused.Selection(kBankCodeCombo), bank);
                }
                // Dialogs with a bank combo write DepositBank as soon as a bank or entry is
                // chosen. Dialogs 203 and 205 leave it empty until confirm, so even after a valid
                // agreed entry it is still "" here and becomes "70000000" at the end.
                EXPECT_EQ(form.DepositBank, c.row->bankCombo ? c.depositBank : "");
                EXPECT_EQ(dialog->transfereeSource, c.source);
                EXPECT_EQ(dialog->GetAccountDigits(), c.kept);
                EXPECT_EQ(dialog->activeField, 4);
                if (c.before == 0) {
                    refused.Click(kAccountDisplay);  // no question for a bank
                    // Shows that the typed digits can still be edited after the refusal: the new
                    // digit is added to "12" and gives "123", where a reset field would give "3".
                    Press(refused, *dialog, "3");
                }
                refused.After(0ms, [&](Window& typed) {
                    if (c.before == 0) {
                        EXPECT_EQ(dialog->GetAccountDigits(), "123");
                    }
                    FillRestAndConfirm(typed, *dialog);
                    // Needed where the account was dropped: confirm is then refused, the dialog
                    // stays open, and this cancel ends it with 2. In the other cases confirm has
                    // already ended the dialog with 0.
                    typed.After(0ms, [](Window& w) { w.Click(IDCANCEL); });
                });
            });
        });
        const INT_PTR result = dialog->DoModal();
        if (c.kept.empty()) {
            EXPECT_EQ(result, 2);
            EXPECT_EQ(Texts(scripted.MessageBoxes()),
                      (std::vector<CString>{kAccountError, u"請輸入轉入帳號"}));
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Texts(scripted.MessageBoxes()), std::vector<CString>{kAccountError});
        EXPECT_EQ(form.DepositAccount, c.before == 0 ? c.kept + "3" : c.kept);
        EXPECT_EQ(form.DepositBank, c.depositBank);
    }
}

TEST_F(BankTransferInput, AListEntryNeedsABankCodeOfThreeDigits) {
    // Bank 822 is chosen and "12" typed before the entry; a refused entry leaves both.
    struct Case {
        const Row* row;
        int combo;
        std::string entry;
        const char* depositBank;  // null: refused
        std::string account;      // the account taken
    };
    // The position of the code depends on the list. The agreed entries of 198 have it after the
    // '$', and the name behind it may be missing or follow a space. Common entries start with it.
    // Entries with no '$', with "8" alone, or with "ab0" or "8-1" in the place of the code are
    // refused.
    const Case cases[] = {
        {&k198, kAgreedCombo, "0123456789012", nullptr, ""},
        {&k198, kAgreedCombo, "0123456789012$8", nullptr, ""},
        {&k198, kAgreedCombo, "0123456789012$812", "81200000", "0123456789012"},
        {&k198, kAgreedCombo, CStringToBig5(u"0123456789012$812 台新"), "81200000",
         "0123456789012"},
        {&k198, kCommonCombo, "8$x", nullptr, ""},
        {&k198, kCommonCombo, "ab0123456789012$x", nullptr, ""},
        {&k198, kCommonCombo, "8120123456789012$x", "81200000", "0123456789012"},
        {&k202, kCommonCombo, "8$x", nullptr, ""},
        {&k202, kCommonCombo, "ab0123456789012$x", nullptr, ""},
        {&k202, kCommonCombo, "8-1234$x", nullptr, ""},
        {&k202, kCommonCombo, "8120123456789012$x", "81200000", "0123456789012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row->name) + " " + c.entry);
        Reconnect();
        ResetForm();
        const std::vector<std::string> list = {c.entry};
        auto dialog = Open(*c.row, c.combo == kAgreedCombo ? list : std::vector<std::string>{},
                           c.combo == kCommonCombo ? list : std::vector<std::string>{});
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        int bank = 0;
        scripted.OnShow(c.row->templateId, [&](Window& window) {
            bank = ItemOf(window, kBankCodeCombo, u"822");
            window.Choose(kBankCodeCombo, bank);
            window.Click(kAccountDisplay);
            Press(window, *dialog, "12");
            window.Choose(c.combo, 1);
            window.After(0ms, [&](Window& chosen) {
                const bool taken = c.depositBank != nullptr;
                // The two outcomes are opposites. A taken entry stays selected, resets the bank
                // combo and empties the typed digits, so "12" cannot mix with the new account. A
                // refused entry returns its own combo to item 0 and leaves the bank and "12"
                // alone.
                EXPECT_EQ(chosen.Selection(c.combo), taken ? 1 : 0);
                EXPECT_EQ(chosen.Selection(kBankCodeCombo), taken ? 0 : bank);
                EXPECT_EQ(form.DepositBank, taken ? c.depositBank : "82200000");
                EXPECT_EQ(dialog->GetAccountDigits(), taken ? c.account : "12");
                EXPECT_EQ(dialog->typedAccountTokens.IsEmpty(), taken);
                FillRestAndConfirm(chosen, *dialog);
            });
        });
        // Confirm succeeds in both outcomes. After a refusal the account is just "12", which these
        // two dialogs accept, as they require no minimum length here.
        EXPECT_EQ(dialog->DoModal(), 0);
        EXPECT_EQ(Texts(scripted.MessageBoxes()), c.depositBank != nullptr
                                                      ? std::vector<CString>{}
                                                      : std::vector<CString>{kAccountError});
        EXPECT_EQ(form.DepositBank, c.depositBank != nullptr ? c.depositBank : "82200000");
        EXPECT_EQ(form.DepositAccount, c.depositBank != nullptr ? c.account : "12");
    }
}

TEST_F(BankTransferInput, AccountRules) {
    struct Case {
        const char* name;
        const Row* row;
        std::string common;  // a common entry "bank account$alias" to choose; empty: typed
        std::string typed;
        std::vector<CString> boxes;
        // A row with null here must list at least one box, because the script reads boxes.front()
        // to decide what the PIN count should be.
        const char* stored;  // DepositAccount after 0, or null when the account is refused
    };
    // Leading zeros are cut in 203 but not in 205. After bank 700, "0012345690000001" has 16
    // digits and 203 stores the last 14; "0700001012345678" also has 16 and 205 refuses it. With
    // 15 digits 203 checks two parts, 1234569 and 12345678, and stores both. An extra typed digit
    // is refused when pressed and the earlier ones stay, so confirm still succeeds.
    const Case cases[] = {
        {"198: 16 digits, the 17th refused",
         &k198,
         "",
         "01234567890123456",
         {u"轉入帳號長度不得大於16位"},
         "0123456789012345"},
        {"203: two leading zeros cut", &k203, "7000012345690000001$x", "", {}, "12345690000001"},
        {"203: one leading zero cut", &k203, "700012345690000001$x", "", {}, "12345690000001"},
        {"203: 15 digits checked as 7 and 8",
         &k203,
         "700123456912345678$x",
         "",
         {},
         "123456912345678"},
        {"203: the giro prefix fails its check digit",
         &k203,
         "700700001012345678$x",
         "",
         {kAccountError},
         nullptr},
        {"203: 13 digits", &k203, "", "1234569000000", {u"請輸入14位轉入帳號"}, nullptr},
        {"203: the 15th typed digit",
         &k203,
         "",
         "123456900000011",
         {u"轉入帳號長度不得大於14位"},
         "12345690000001"},
        {"205: giro account", &k205, "700700001012345678$x", "", {}, "700001012345678"},
        {"205: another prefix",
         &k205,
         "",
         "800001012345678",
         {u"您輸入的郵局劃撥帳號資料錯誤，請查明後再做！"},
         nullptr},
        {"205: wrong check digit", &k205, "", "700001012345670", {kAccountError}, nullptr},
        {"205: 16 list digits",
         &k205,
         "7000700001012345678$x",
         "",
         {u"請輸入15位郵局劃撥帳號"},
         nullptr},
        {"205: the 16th typed digit",
         &k205,
         "",
         "7000010123456781",
         {u"轉入帳號長度不得大於15位"},
         "700001012345678"},
    };
    for (const Case& c : cases) {
        Reconnect();
        ResetForm();
        auto dialog =
            Open(*c.row, {}, c.common.empty() ? std::vector<std::string>{} : std::vector{c.common});
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        scripted.OnShow(c.row->templateId, [&](Window& window) {
            if (c.common.empty()) {
                TypeAccount(window, *c.row, *dialog, c.typed);
            } else {
                window.Choose(kCommonCombo, 1);
            }
            window.After(0ms, [&](Window& chosen) {
                FillRestAndConfirm(chosen, *dialog);
                chosen.After(0ms, [&](Window& w) {
                    if (c.stored == nullptr) {
                        EXPECT_EQ(dialog->activeField, c.row->accountField) << c.name;
                        // A wrong length leaves the six PIN digits in place, while a failed check
                        // digit or a wrong giro prefix empties the field. The prefix has a message
                        // of its own, found by part of its text; the length message for 15 digits
                        // does not contain that part.
                        EXPECT_EQ(w.Text(kPinCountLabel),
                                  c.boxes.front() == kAccountError ||
                                          c.boxes.front().Find(u"劃撥帳號資料") >= 0
                                      ? u"0"
                                      : u"6")
                            << c.name << ": a refused content clears the PIN";
                        w.Click(IDCANCEL);
                    }
                });
            });
        });
        const INT_PTR result = dialog->DoModal();
        EXPECT_EQ(result, c.stored != nullptr ? 0 : 2) << c.name;
        EXPECT_EQ(Texts(scripted.MessageBoxes()), c.boxes) << c.name;
        if (c.stored != nullptr) {
            EXPECT_EQ(form.DepositAccount, c.stored) << c.name;
            EXPECT_EQ(form.DepositBank, c.row->depositBank) << c.name;
        }
    }
}

TEST_F(BankTransferInput, TheListFieldsTakeNoKeysAndClearDropsTheirAccount) {
    const std::vector<std::string> cardAgreed = {"812000010001234567890123"};
    const std::vector<std::string> pageAgreed = {CStringToBig5(u"0123456789012$812台新銀行")};
    const std::vector<std::string> common = {"81277777$alias"};
    struct Case {
        const char* name;
        // A reference to one of the shared rows, since Row describes a dialog and holds no state
        // of a test.
        const Row& row;
        int chosen;   // the combo whose first entry gives the account; 0: typed after bank 812
        int cleared;  // the combo that has the focus at CLEAR
    };
    // The bank card's CLEAR drops the account of that combo's own list; the passbook-to-bank
    // dialog's agreed combo drops any account.
    const Case cases[] = {
        {"202 agreed entry", k202, kAgreedCombo, kAgreedCombo},
        {"202 common entry", k202, kCommonCombo, kCommonCombo},
        {"198 agreed entry", k198, kAgreedCombo, kAgreedCombo},
        {"198 typed account", k198, 0, kAgreedCombo},
        {"198 common entry", k198, kCommonCombo, kAgreedCombo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        auto dialog = Open(c.row, c.row.bankCard ? cardAgreed : pageAgreed, common);
        scripted.OnShow(c.row.templateId, [&](Window& window) {
            if (c.chosen == 0) {
                TypeAccount(window, c.row, *dialog, "12");
            } else {
                window.Choose(c.chosen, 1);
            }
            // Gives the combo the focus without changing its selection. The agreed list is field 1
            // and the common list field 7, and keys act on whichever is active.
            window.Focus(c.cleared);
            window.After(0ms, [&](Window& w) {
                EXPECT_EQ(dialog->activeField, c.cleared == kAgreedCombo ? 1 : 7);
                // Digits and the back key must have no effect on a list field: the account is
                // still there afterwards, and CLEAR alone removes it.
                Press(w, *dialog, "12");
                w.Click(kBack);
                EXPECT_NE(dialog->GetAccountDigits(), "");
                w.Click(kClear);
                w.After(0ms, [&](Window& cleared) {
                    EXPECT_EQ(cleared.Selection(c.cleared), 0);
                    EXPECT_EQ(dialog->GetAccountDigits(), "");
                    if (c.row.bankCard) {
                        EXPECT_EQ(cleared.Selection(kFromAccountCombo), 0);
                    } else {
                        EXPECT_TRUE(dialog->typedAccountTokens.IsEmpty());
                        EXPECT_EQ(dialog->accountDisplay.ShownText, CString(u' ', 16));
                    }
                    // The other fields are filled in correctly, so the one box about a missing
                    // account proves that CLEAR removed it from the data used at confirm and not
                    // just from the display.
                    FillRestAndConfirm(cleared, *dialog);
                    cleared.After(0ms, [](Window& refused) { refused.Click(IDCANCEL); });
                });
            });
        });
        EXPECT_EQ(dialog->DoModal(), 2);
        EXPECT_EQ(Texts(scripted.MessageBoxes()), std::vector<CString>{u"請輸入轉入帳號"});
        EXPECT_EQ(form.DepositBank, "81200000") << "CLEAR keeps the bank of the entry";
        ResetForm();
    }
}

TEST_F(BankTransferInput, PinCheckOutcomesOfTheBankCard) {
    struct Case {
        const char* name;
        // Prepares the card's answer before the dialog opens. The bytes 0020 select the VERIFY
        // command, so the other commands keep their normal answers.
        std::function<void(FakePcsc&)> inject;
        int result;
        std::vector<CString> boxes;
    };
    // The answers lead to three kinds of outcome. 9000 accepts the PIN, and the dialog goes on.
    // 6608 shows a message, empties the PIN and leaves the dialog open. Other status words close
    // it without a message and become its result, so 6983 returns 0x6983. An answer of one byte
    // holds no full status word and gives 8900, a decimal number.
    const Case cases[] = {
        {"9000", [](FakePcsc&) {}, 0, {}},
        {"6608",
         [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("6608")); },
         2,
         {u"　　　 密碼錯誤，請重新輸入！\n〈金融卡密碼若連續錯誤三次將被鎖卡〉"}},
        {"6620", [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("6620")); }, 0x6620, {}},
        {"another status word",
         [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("6983")); },
         0x6983,
         {}},
        {"a short answer",
         [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("90")); },
         8900,
         {}},
    };
    for (const Case& c : cases) {
        Reconnect();
        ResetForm();
        c.inject(fake);
        auto dialog = Open(k202);
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        scripted.OnShow(202, [&](Window& window) {
            // The PIN is checked before the account: none is typed.
            window.Click(kPinDisplay);
            Press(window, *dialog, kPin);
            window.Click(kConfirm);
            window.After(0ms, [&](Window& w) {
                // After 9000 the first confirm stops at the missing account, so the script
                // supplies it and confirms again without retyping the PIN. For the results that
                // are neither 0 nor 2 there is nothing to do, as the dialog has closed itself.
                if (c.result == 0) {
                    TypeAccount(w, k202, *dialog, "1234");
                    FillRestAndConfirm(w, *dialog, "");
                } else if (c.result == 2) {
                    EXPECT_EQ(w.Text(kPinCountLabel), u"0") << c.name;
                    w.Click(IDCANCEL);
                }
            });
        });
        EXPECT_EQ(dialog->DoModal(), c.result) << c.name;
        std::vector<CString> boxes = c.boxes;
        if (c.result == 0) {
            boxes = {u"請輸入轉入帳號"};
        }
        EXPECT_EQ(Texts(scripted.MessageBoxes()), boxes) << c.name;
        // The PIN reaches the form only when the dialog ends with 0; a refused or failed check
        // leaves it empty.
        EXPECT_EQ(form.PIN, c.result == 0 ? kPin : "") << c.name;
        EXPECT_EQ(fake.OpenCards(), 0u) << c.name;
    }
}

// Confirm checks the PIN on the card before it compares the code. A wrong code therefore costs one
// VERIFY, and the next confirm sends another, although the PIN was not typed again.
TEST_F(BankTransferInput, AWrongCodeAfterAVerifiedPinVerifiesAgain) {
    auto dialog = Open(k202);
    host.OnShow(202, [&](Window& window) {
        TypeAccount(window, k202, *dialog, "1234");
        window.Click(kAmountDisplay);
        Press(window, *dialog, "1000");
        window.Click(kPinDisplay);
        Press(window, *dialog, kPin);
        window.Click(kVerifyCodeEdit);
        Press(window, *dialog, "0000");
        window.Click(kConfirm);
        window.After(0ms, [&](Window& refused) {
            EXPECT_EQ(VerifyCommands(fake), 1);
            // No field is clicked first: the refusal has made the code field active and empty
            // again, so the digits go there. The amount, account and PIN are still filled in.
            Press(refused, *dialog, dialog->verifyCodeImage.VerifyCode.ToUtf8());
            refused.Click(kConfirm);
        });
    });
    EXPECT_EQ(dialog->DoModal(), 0);
    EXPECT_EQ(Texts(host.MessageBoxes()), std::vector<CString>{u"交易驗證碼錯誤，請重新輸入"});
    EXPECT_EQ(VerifyCommands(fake), 2);
}

}  // namespace
