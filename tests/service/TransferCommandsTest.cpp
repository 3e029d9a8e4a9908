// The encrypted transfer commands through the dispatcher: the in-process fake card, the real
// dialogs scripted on the headless host, a virtual clock and a scripted commit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bank/BankPhoneTransferDialog.h"
#include "base/DebugOutput.h"
#include "cardsim/CardProfile.h"
#include "commands/TransferFlowSeams.h"
#include "confirm/TransferConfirm.h"
#include "postal/PassbookToBankDialog.h"
#include "protocol/CommandDispatcher.h"
#include "resources/templates/ConfirmDialogIds.h"
#include "resources/templates/TransferInputIds.h"
#include "session/ATMUtility.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"
#include "support/CustomerClock.h"
#include "support/DevelopmentPeer.h"
#include "support/FakeCardStack.h"
#include "support/QtTestApplication.h"
#include "support/TransferRequest.h"
#include "toolkit/TransferInputDialog.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using namespace std::chrono_literals;
using Window = platform::ScriptedWindow;

constexpr const char* kPostalPin = "123456";
constexpr const char* kBankPin = "246810";
// Also the mark by which Request recognises the bank card and fills in its issuer and account.
constexpr const char* kBankIssuer = "81200123";
constexpr const char* kBankAccount = "0000123456789012";
constexpr const char* kFraudWatch = "987654321";
constexpr const char* kOtherCardBox = "登入所使用的卡片與現行卡片不符，請插入正確的卡片。";
// Expected agreed accounts when they come from the card: eight digits of bank followed by sixteen
// of account, so the first is 70000012 and 0000012345678908.
const std::vector<std::string> kCardAgreed = {"700000120000012345678908",
                                              "812003450000555566667777"};

// What the flow handed an input dialog, read from its members before its modal run.
struct Handed {
    // The values are copies, because the dialog they come from is gone by the time the command has
    // replied and the test compares them.
    int templateId = 0;
    std::vector<std::string> agreed;
    std::vector<std::string> common;
    std::vector<std::string> fromAccounts;
    std::vector<std::string> updates;
    // Starts at -1 so that a value never taken from a dialog differs from both 0 and 1.
    int hasBankUpdates = -1;
    bool bankList = false;
    bool cardContext = false;
    std::string warning;
};

// Turns the dialog's wide texts into Big5 bytes. Digits and Latin letters keep their ASCII values
// there, so they compare directly with the plain literals of the tests.
std::vector<std::string> Texts(const CStringArray& texts) {
    std::vector<std::string> out;
    for (const CString& text : texts) {
        out.push_back(CStringToBig5(text));
    }
    return out;
}

Handed HandedTo(const TransferInputDialog& dialog) {
    Handed handed;
    handed.templateId = static_cast<int>(dialog.variant.templateId);
    handed.agreed = Texts(dialog.agreedList);
    handed.common = Texts(dialog.commonList);
    handed.fromAccounts = Texts(dialog.fromAccountList);
    // This dialog keeps the accounts to pay from in a list of its own, so that list replaces the
    // one read from the base class.
    if (const auto* toBank = dynamic_cast<const CTransFPOST2BANK*>(&dialog)) {
        handed.fromAccounts = Texts(toBank->cardAccounts);
    }
    handed.updates = Texts(dialog.bankUpdates);
    handed.hasBankUpdates = dialog.hasBankUpdates;
    handed.bankList = !dialog.bankListText.IsEmpty();
    handed.cardContext = dialog.ifd != nullptr;
    handed.warning = dialog.warningText;
    return handed;
}

// One call of the scripted commit, as the engine would see it.
struct CommitCall {
    // Copied from the form at the moment of the commit; later resets of the form do not reach it.
    TransferOperation operation;
    std::string amount;
    std::string depositAccount;
    std::string outAccount;
    std::string accountIndex;
    std::string accountName;
};

// Finds the key that currently shows the digit, since a key's position does not tell its digit. If
// position 3 shows 7, the control for 7 is kFirstKey + 3. When no key shows it, the failure is
// recorded and the first key returned, so that the script can run to its end.
int KeyOf(const TransferInputDialog& dialog, char digit) {
    for (int k = 0; k < CVKB::kPositions; ++k) {
        if (dialog.keypad.shown[std::size_t(k)] == digit) {
            return transfer_input::kFirstKey + k;
        }
    }
    ADD_FAILURE() << "no key shows " << digit;
    return transfer_input::kFirstKey;
}

// Looks each digit up just before its click, so a keypad that changes its layout between clicks is
// still followed.
void Press(Window& window, const TransferInputDialog& dialog, std::string_view digits) {
    for (const char digit : digits) {
        window.Click(KeyOf(dialog, digit));
    }
}

// Picks a combo item by how its text begins, so that tests need not know the order of the bank
// list. An item shorter than the prefix cannot match. Without a match the failure is recorded and
// item 0 is returned.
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

// A transferee account each input dialog takes, typed on its keypad.
void TypeTransferee(Window& window, const TransferInputDialog& dialog) {
    using namespace transfer_input;
    // The templates differ in what receives the keypad first. Those from 194 to 197 and 199 are
    // typed into at once; 198, 202, 203 and 205 need a click on the account display before the
    // digits.
    switch (dialog.variant.templateId) {
        case 194:
        case 196:
            Press(window, dialog, "12345690000001");
            break;
        case 195:
        case 197:
        case 199:
            Press(window, dialog, "12345678");
            break;
        case 198:
        case 202:
            // The bank comes before the account: these two templates take a bank code from the
            // combo and then sixteen digits.
            window.Choose(kBankCodeCombo, ItemOf(window, kBankCodeCombo, u"812"));
            window.Click(kAccountDisplay);
            Press(window, dialog, "0123456789012345");
            break;
        case 203:
            window.Click(kAccountDisplay);
            Press(window, dialog, "12345690000001");
            break;
        case 205:
            window.Click(kAccountDisplay);
            Press(window, dialog, "700001012345678");
            break;
        default:  // a mobile number: the payee comes with the request
            break;
    }
}

// The amount, the PIN (when typed on the screen), the code shown, then the confirm button.
void TypeRestAndConfirm(Window& window, const TransferInputDialog& dialog, std::string_view amount,
                        std::string_view pin) {
    using namespace transfer_input;
    // A dialog with a mobile payee has no account to type, and the amount is entered without
    // clicking its display first. In the others the keypad still writes to the account until the
    // amount display is clicked.
    if (!dialog.variant.mobilePayee) {
        window.Click(kAmountDisplay);
    }
    Press(window, dialog, amount);
    // An empty PIN means that nothing is typed on the screen; tests pass one together with reader
    // type "1".
    if (!pin.empty()) {
        window.Click(kPinDisplay);
        Press(window, dialog, pin);
    }
    window.Click(kVerifyCodeEdit);
    // The code is read from the open dialog at this moment, because it is known only once the
    // dialog has made it.
    Press(window, dialog, dialog.verifyCodeImage.VerifyCode.ToUtf8());
    window.Click(kConfirm);
}

// Decrypts a reply value with the default request's initialization vector. That works because the
// tests using it send requests that keep this default. It is empty when the value does not
// decrypt.
std::optional<std::string> Opened(const std::string& hex) {
    return DevelopmentPeer().DecryptValue(TransferRequest().iv, hex);
}

// Cuts a reply at the double bars and, unlike the tested SplitString, keeps empty pieces:
// "Transfer_V2||8990||" gives three, the last one empty. The piece counts asserted in the tests
// rely on it.
std::vector<std::string> Split(const std::string& reply) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t bar = reply.find("||"); bar != std::string::npos;
         bar = reply.find("||", start)) {
        pieces.push_back(reply.substr(start, bar - start));
        start = bar + 2;
    }
    pieces.push_back(reply.substr(start));
    return pieces;
}

// Runs a command from its request text to its reply with the outer ends replaced. The card is a
// fake, the windows are scripted on a host, time is virtual and the commit is recorded by a seam.
// A test sets its window scripts first, because Dispatch returns only after the dialogs have
// ended; it then checks the reply, the templates shown, the recorded commits and that the card was
// closed.
class TransferCommands : public ::testing::Test {
protected:
    TransferCommands() {
        // Stands in for the write on the card and notes what the form held at that moment.
        seams.commit = [this](TransferOperation operation, IfdContext&, transactionForm& form,
                              std::string& sealed) {
            commits.push_back({operation, form.transAmount, form.DepositAccount, form.OutAccount,
                               form.AccountIndex, form.DepositAccountName});
            // The call was added just above, so size() - 1 is its own position. With commitResults
            // {0x6985} the first commit fails and the second, past the end of the list, gives 0.
            const std::int32_t result =
                commits.size() <= commitResults.size() ? commitResults[commits.size() - 1] : 0;
            if (result == rc::kOk) {
                // The number is that of the commit, counting failed ones: a success after one
                // failure gives "SEALED2".
                sealed = "SEALED" + std::to_string(commits.size());
            }
            return result;
        };
        // Called before the dialog runs modally. The window scripts read the dialog through the
        // pointer, which is valid only while that dialog exists; what must outlive it is copied
        // into handed.
        seams.inputReady = [this](const TransferInputDialog& dialog) {
            input = &dialog;
            handed.push_back(HandedTo(dialog));
        };
        seams.confirmReady = [this](const CTransferConfirm& dialog) {
            confirmSeconds.push_back(dialog.RemainingSeconds);
        };
        NewStage();
        state.Form.P_CODE = "stale";
    }
    // Clears a stop request even when a test ended early, so that it cannot reach the windows of
    // the next test.
    ~TransferCommands() override { platform::MessageLoop::Current().Queue()->ClearStop(); }

    // Puts a card of the profile into the reader in place of the one there.
    void UseCard(cardsim::CardProfile profile) {
        // The card leaves the reader first, because emplace destroys the object that an earlier
        // call may have put there.
        fake.RemoveCard(FakeCardStack::kReader);
        otherCard.emplace(std::move(profile));
        fake.InsertCard(FakeCardStack::kReader, *otherCard);
    }
    void UseBankCard() { UseCard(cardsim::BankCard()); }

    TransferRequest Request(const std::string& command, const std::string& pCode) const {
        TransferRequest request;
        request.command = command;
        request.pCode = pCode;
        request.readerName = FakeCardStack::kReaderName;
        // Only the card with kBankIssuer changes the defaults. A test that gives the bank card
        // another issuer has to set the issuer and the account itself.
        if (otherCard && otherCard->Profile().issuerId == kBankIssuer) {
            request.issuerId = kBankIssuer;
            request.account = kBankAccount;
        }
        return request;
    }

    // A fresh host for the windows of the next commands; the anti-fraud box is always confirmed.
    platform::HeadlessHost& NewStage() {
        // Drops the old host with its scripts and its list of shown windows, so checks of
        // ShownTemplates start again from nothing. A reference returned earlier is no longer valid
        // after this.
        stage.reset();
        stage.emplace();
        stage->OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        return *stage;
    }

    std::string Dispatch(const TransferRequest& request) {
        return DispatchCommand(state, request.Text());
    }

    // The input dialog of the template is filled and confirmed after `after`.
    void ConfirmInput(int templateId, std::string pin = "", platform::Milliseconds after = 0ms,
                      std::string amount = "1000") {
        // The script keeps its arguments by value, because it runs long after this function has
        // returned. The dialog is read through this->input at that time, since it does not exist
        // yet when the script is set.
        stage->OnShow(templateId, [this, pin, after, amount](Window& window) {
            // The delay passes on the virtual clock while the dialog is open, so it also spends
            // the dialog's countdown.
            window.After(after, [this, pin, amount](Window& w) {
                TypeTransferee(w, *input);
                TypeRestAndConfirm(w, *input, amount, pin);
            });
        });
    }
    void PressConfirm(int templateId) {
        stage->OnShow(templateId, [](Window& w) { w.Click(confirm_ids::kConfirm); });
    }

    // Both the card handle and the PC/SC context must be given back; one of them left open counts
    // as not closed.
    bool CardIsClosed() const { return fake.OpenCards() == 0 && fake.OpenContexts() == 0; }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const platform::ShownMessageBox& box : stage->MessageBoxes()) {
            texts.push_back(box.request.text.ToUtf8());
        }
        return texts;
    }

    // Declared before the reference below and the members that use the reader, so it outlives
    // them.
    FakeCardStack stack;
    FakePcsc& fake = stack.fake;
    // Holds the card that took the place of the stack's own; empty until UseCard is called.
    // Request looks at it to choose the issuer.
    std::optional<cardsim::FinancialCard> otherCard;
    CustomerClock clock;
    platform::ScopedClock useClock{clock};
    std::optional<platform::HeadlessHost> stage;
    platform::DebugCapture trace;
    TransferFlowSeams seams;
    // Puts the seams in force for the life of the fixture. It holds the address of the member
    // above, so a function changed there during a test takes effect at once.
    ScopedTransferFlowSeams useSeams{&seams};
    const TransferInputDialog* input = nullptr;
    std::vector<Handed> handed;
    std::vector<int> confirmSeconds;
    std::vector<CommitCall> commits;
    // Results by commit number, the first at position 0; commits beyond the list succeed.
    std::vector<std::int32_t> commitResults;
    CATMUtility state;  // last: it closes its session through the fake
};

// The eleven codes of "Transfer_V2", "PublicDonation" and "TransferPhone".
struct CodeRow {
    // One row gives the request's code, the card it needs, the templates expected in order and
    // what the input dialog must have been handed. Both the Transfer_V2 and the Transfer_V3 tests
    // read it, so a changed row affects the two.
    const char* command;
    const char* pCode;
    bool bankCard;
    int input;
    int confirm;
    int actConfirm;  // of "Transfer_V3_ACT", 0 for none
    // Where the agreed accounts come from: Page takes the list in the request, Card reads those on
    // the card, and None hands the dialog neither agreed nor common accounts.
    enum { Page, Card, None } agreed;
    bool fromAccounts;
    bool banks;  // the bank list and its updates
    bool warning;
    bool display;
    // The fourth piece of the reply; only the code that pays to an account at a chosen bank with
    // the bank card has one.
    const char* upCode;
};

const CodeRow kCodes[] = {
    {"Transfer_V2", "P014A1", false, 194, 214, 224, CodeRow::Page, false, false, true, true, ""},
    {"Transfer_V2", "P014A2", false, 195, 216, 226, CodeRow::Page, false, false, false, true, ""},
    {"Transfer_V2", "G004A4", false, 196, 193, 223, CodeRow::Page, false, false, true, true, ""},
    {"Transfer_V2", "G004A2", false, 197, 193, 223, CodeRow::Page, false, false, false, false, ""},
    {"Transfer_V2", "0305", true, 203, 215, 225, CodeRow::Card, true, true, false, false, ""},
    {"Transfer_V2", "0306", true, 202, 215, 225, CodeRow::Card, true, true, false, false, "2524"},
    {"Transfer_V2", "0307", false, 198, 214, 224, CodeRow::Page, true, true, true, false, ""},
    {"Transfer_V2", "0310", true, 205, 193, 223, CodeRow::Card, true, true, false, false, ""},
    {"PublicDonation", "P014A1", false, 199, 193, 0, CodeRow::Page, false, false, false, false, ""},
    {"TransferPhone", "P014AL", false, 221, 218, 0, CodeRow::None, false, false, false, false, ""},
    {"TransferPhone", "YEBB21", true, 220, 219, 0, CodeRow::None, true, false, false, false, ""},
};

}  // namespace

TEST_F(TransferCommands, EachCodeRunsItsDialogsWithWhatItsRowHandsThem) {
    for (const CodeRow& row : kCodes) {
        const std::string what = std::string(row.command) + " " + row.pCode;
        if (row.bankCard) {
            UseBankCard();
        } else {
            // Put in again for each postal row, since the row before may have left the bank card
            // in the reader.
            UseCard(cardsim::PostalCard());
        }
        handed.clear();
        commits.clear();
        // A host of its own for the row, used while it exists in place of the fixture's stage, so
        // that ShownTemplates lists just this row's windows.
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        scripted.OnShow(row.input, [this](Window& window) {
            TypeTransferee(window, *input);
            TypeRestAndConfirm(window, *input, "1000", "");
        });
        scripted.OnShow(row.confirm, [](Window& w) { w.Click(confirm_ids::kConfirm); });

        TransferRequest request = Request(row.command, row.pCode);
        // Entries are parted by "#", and within an account entry "$" parts the number from the
        // name. The expected lists below are these texts cut at "#" and otherwise unchanged.
        request.bankUpdates = "813AOne Bank#700UPost";
        request.agreed = "11111111$a#22222222$b";
        request.common = "70012345678$w";
        // Sent with Transfer_V2 alone. Even then the dialog must show it only for the rows marked
        // with a warning; the others must be handed an empty text.
        if (request.command == "Transfer_V2") {
            request.fraudWatch = kFraudWatch;
        }
        const std::vector<std::string> reply = Split(Dispatch(request));

        // ASSERT, because the pieces are read by index right after it.
        ASSERT_GE(reply.size(), 3u) << what;
        EXPECT_EQ(reply[1], "0") << what;
        EXPECT_EQ(reply[2], "SEALED1") << what;
        // The order is part of the check: the input, then the anti-fraud box 222, then the
        // confirmation. Confirming before the box would fail here.
        EXPECT_EQ(scripted.ShownTemplates(), (std::vector<int>{row.input, 222, row.confirm}))
            << what;
        ASSERT_EQ(handed.size(), 1u) << what;
        const Handed& h = handed[0];
        EXPECT_TRUE(h.cardContext) << what;
        const std::vector<std::string> pageAgreed{"11111111$a", "22222222$b"};
        const std::vector<std::string> none;
        EXPECT_EQ(h.agreed, row.agreed == CodeRow::Page   ? pageAgreed
                            : row.agreed == CodeRow::Card ? kCardAgreed
                                                          : none)
            << what;
        EXPECT_EQ(h.common,
                  row.agreed == CodeRow::None ? none : std::vector<std::string>{"70012345678$w"})
            << what;
        const std::vector<std::string> cardAccounts =
            row.bankCard ? std::vector<std::string>{kBankAccount, "0000987654321098"}
                         : std::vector<std::string>{"0000012345678908", "0000000012345678"};
        EXPECT_EQ(h.fromAccounts, row.fromAccounts ? cardAccounts : none) << what;
        const bool phone = std::string(row.command) == "TransferPhone";
        // The phone dialogs also receive the bank list, but not the updates to it; those belong to
        // the rows marked banks.
        EXPECT_EQ(h.bankList, row.banks || phone) << what;
        const std::vector<std::string> updates{"813AOne Bank", "700UPost"};
        EXPECT_EQ(h.updates, row.banks ? updates : none) << what;
        // The flag is checked only where updates are handed over, because the other dialogs are
        // not bound to a value.
        if (row.banks) {
            EXPECT_EQ(h.hasBankUpdates, 1) << what;
        }
        EXPECT_EQ(h.warning, row.warning ? kFraudWatch : "") << what;
        EXPECT_EQ(state.Form.IssuerAccount, cardAccounts[0]) << what;

        if (request.command == "Transfer_V2") {
            ASSERT_EQ(reply.size(), 6u) << what;
            EXPECT_EQ(reply[3], row.upCode) << what;
            EXPECT_EQ(reply[4], "null") << what << ": a typed transferee";
            if (row.display) {
                // The option was not touched, and its untouched value "0" still travels encrypted.
                // Dialogs without the option answer "null" in clear.
                EXPECT_EQ(Opened(reply[5]), "0") << what;
            } else {
                EXPECT_EQ(reply[5], "null") << what;
            }
        } else if (phone) {
            ASSERT_EQ(reply.size(), 4u) << what;
            // The phone reply has no piece for the choice in this check, so it is read from the
            // session instead.
            EXPECT_EQ(state.ReplyChoice, "null") << what;
        } else {
            EXPECT_EQ(reply.size(), 3u) << what;
        }
        ASSERT_EQ(commits.size(), 1u) << what;
        // 1000 with two decimals is 100000, filled up to fourteen digits. A second conversion
        // would give 00000010000000.
        EXPECT_EQ(commits[0].amount, "00000000100000") << what << ": the amount converted once";
        EXPECT_TRUE(CardIsClosed()) << what;
        EXPECT_TRUE(state.Form.PIN.empty()) << what;
    }
}

TEST_F(TransferCommands, EachCodeOfTransferV3IsConfirmedByItsActivityConfirmation) {
    for (const CodeRow& row : kCodes) {
        // Rows without an activity confirmation belong to commands other than Transfer_V2 and have
        // no Transfer_V3 form.
        if (row.actConfirm == 0) {
            continue;
        }
        const std::string what = row.pCode;
        if (row.bankCard) {
            UseBankCard();
        } else {
            UseCard(cardsim::PostalCard());
        }
        handed.clear();
        confirmSeconds.clear();
        commits.clear();
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        // A bank card's transfer from its second account, which the card named is not.
        scripted.OnShow(row.input, [this, &row](Window& window) {
            if (row.bankCard) {
                window.Choose(transfer_input::kFromAccountCombo, 1);
            }
            // The typing waits for the next turn of the loop, so that the dialog has dealt with
            // the chosen account before the keypad is used.
            window.After(0ms, [this](Window& w) {
                TypeTransferee(w, *input);
                TypeRestAndConfirm(w, *input, "1000", "");
            });
        });
        scripted.OnShow(row.actConfirm, [](Window& w) {
            w.After(1500ms, [](Window& later) {
                // One and a half seconds after opening, the text still shows the full 600 the
                // confirmation started with.
                EXPECT_EQ(later.Text(confirm_ids::kCountdown), CString(u"600"));
                later.Click(confirm_ids::kConfirm);
            });
        });
        TransferRequest request = Request("Transfer_V3", row.pCode);
        request.sessionId = std::string("activity ") + row.pCode;
        const std::vector<std::string> armed = Split(Dispatch(request));
        ASSERT_EQ(armed.size(), 5u) << what;
        EXPECT_EQ(armed[1], "0") << what;
        EXPECT_EQ(armed[2], request.sessionId) << what;
        // The last piece is the account entered, in clear, the same as the form holds.
        EXPECT_EQ(armed[4], state.Form.DepositAccount) << what;
        // Transfer_V3 ends after the input and the anti-fraud box. The confirmation must wait for
        // the second command.
        EXPECT_EQ(scripted.ShownTemplates(), (std::vector<int>{row.input, 222})) << what;

        // Well inside the sixty seconds an activity lasts. The confirmation must still begin with
        // 600, so the wait is not taken from its countdown.
        clock.Advance(30s);
        const std::string act =
            DispatchCommand(state, "Transfer_V3_ACT||" + request.Value(3) + "||王小明");
        const std::vector<std::string> reply = Split(act);
        ASSERT_EQ(reply.size(), 6u) << what << ": " << act;
        EXPECT_EQ(reply[1], "0") << what;
        EXPECT_EQ(reply[3], row.upCode) << what;
        EXPECT_EQ(reply[4], "null") << what;
        EXPECT_EQ(scripted.ShownTemplates(), (std::vector<int>{row.input, 222, row.actConfirm}))
            << what;
        EXPECT_EQ(confirmSeconds, std::vector<int>{600}) << what;
        EXPECT_EQ(state.Form.DepositAccountName, "王小明") << what;
        ASSERT_EQ(commits.size(), 1u) << what;
        // The account chosen in the dialog is debited, not the one named in the request.
        EXPECT_EQ(commits[0].outAccount, row.bankCard ? "0000987654321098" : request.account)
            << what;
        if (row.bankCard) {
            // The second account of the card: the index counts from 1 and is written with two
            // digits.
            EXPECT_EQ(commits[0].accountIndex, "02") << what;
        }
        EXPECT_TRUE(CardIsClosed()) << what;
    }
}

TEST_F(TransferCommands, TheTransfereeChoiceAndTheDisplayOptionOfTheReply) {
    struct Case {
        const char* name;
        const char* pCode;
        // Runs inside the open dialog, so it may pick from the combos or type an account with
        // TypeTransferee.
        std::function<void(Window&, const TransferInputDialog&)> choose;
        // "M" stands before the position in the common list and "P" before that in the agreed
        // list, counted from 0. The combos have a leading item that is no account, so choosing
        // item 3 gives "M2" and item 1 gives "P0" or "M0".
        std::optional<std::string> choice;   // none: "null" in clear
        std::optional<std::string> display;  // none: "null" in clear
    };
    using namespace transfer_input;
    const Case cases[] = {
        {"common entry 2", "P014A1",
         [](Window& w, const TransferInputDialog&) { w.Choose(kCommonCombo, 3); }, "M2", "1"},
        {"agreed entry 0", "P014A1",
         [](Window& w, const TransferInputDialog&) { w.Choose(kAgreedCombo, 1); }, "P0", "1"},
        {"typed", "P014A1", TypeTransferee, std::nullopt, "1"},
        {"giro to giro, common entry 0", "G004A2",
         [](Window& w, const TransferInputDialog&) { w.Choose(kCommonCombo, 1); }, "M0",
         std::nullopt},
    };
    for (const Case& c : cases) {
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        const int templateId = std::string(c.pCode) == "P014A1" ? 194 : 197;
        scripted.OnShow(templateId, [this, &c](Window& window) {
            c.choose(window, *input);
            // Lets the dialog take in the choice of the account before the other controls are
            // used.
            window.After(0ms, [this](Window& w) {
                // The giro to giro dialog has no such combo, which is why its row expects "null"
                // for the display option.
                if (input->variant.displayOption) {
                    w.Choose(kDisplayOptionCombo, 1);
                }
                TypeRestAndConfirm(w, *input, "1000", "");
            });
        });
        scripted.OnShow(templateId == 194 ? 214 : 193,
                        [](Window& w) { w.Click(confirm_ids::kConfirm); });
        TransferRequest request = Request("Transfer_V2", c.pCode);
        if (templateId == 194) {
            // The agreed entry holds the bare account, while common entries carry "700" in front.
            // The account has fourteen digits for this template and eight for the other.
            request.agreed = "12345690000001$a";
            request.common = "70012345690000001$x#70012345690000001$y#70012345690000001$z";
        } else {
            request.agreed = "12345678$a";
            request.common = "70012345678$x";
        }
        const std::vector<std::string> reply = Split(Dispatch(request));
        ASSERT_EQ(reply.size(), 6u) << c.name;
        EXPECT_EQ(reply[1], "0") << c.name;
        if (c.choice) {
            EXPECT_EQ(Opened(reply[4]), *c.choice) << c.name;
        } else {
            EXPECT_EQ(reply[4], "null") << c.name;
        }
        if (c.display) {
            EXPECT_EQ(Opened(reply[5]), *c.display) << c.name;
        } else {
            EXPECT_EQ(reply[5], "null") << c.name;
        }
    }
}

TEST_F(TransferCommands, UpCodeSaysWhetherTheTransfereeBankIsTheCardsOwn) {
    cardsim::CardProfile ownBank = cardsim::BankCard();
    // TypeTransferee chooses bank 812, which the form holds as 81200000. This issuer equals it in
    // full and gives "2523"; the standard card's 81200123 begins with the same three digits and
    // still gives "2524".
    ownBank.issuerId = "81200000";
    for (const auto& [profile, upCode] :
         {std::pair{ownBank, "2523"}, std::pair{cardsim::BankCard(), "2524"}}) {
        UseCard(profile);
        ConfirmInput(202);
        PressConfirm(215);
        TransferRequest request = Request("Transfer_V2", "0306");
        // Set by hand because Request knows only the standard bank issuer. A request naming
        // another issuer than the card's would end with 9940 before any dialog.
        request.issuerId = profile.issuerId;
        request.account = kBankAccount;
        const std::vector<std::string> reply = Split(Dispatch(request));
        ASSERT_EQ(reply.size(), 6u);
        EXPECT_EQ(reply[1], "0");
        EXPECT_EQ(reply[3], upCode);
        EXPECT_EQ(state.Form.DepositBank, "81200000");
    }
}

TEST_F(TransferCommands, PhoneCodesChooseTheirFlow) {
    const std::pair<const char*, int> codes[] = {
        {"P014AL", 221}, {"YEBB11", 221}, {"YEBB01", 220}, {"YEBB21", 220}, {"YEBB31", 220}};
    for (const auto& [pCode, templateId] : codes) {
        platform::HeadlessHost scripted;
        // Cancelled at once: the template that opened already tells which flow the code chose.
        scripted.OnShow(templateId, [](Window& w) { w.Click(IDCANCEL); });
        EXPECT_EQ(Dispatch(Request("TransferPhone", pCode)), "TransferPhone||8990||") << pCode;
        EXPECT_EQ(scripted.ShownTemplates(), std::vector<int>{templateId}) << pCode;
    }
    // The trace covers the whole loop, so the two lines show that both phone flows were entered at
    // least once.
    EXPECT_THAT(trace.Text(), HasSubstr("Call transDada2Phone\n"));
    EXPECT_THAT(trace.Text(), HasSubstr("Call transBank2Phone\n"));
}

TEST_F(TransferCommands, OnlyFourFlowsTraceTheirName) {
    // One script serves two commands here, since Transfer_V2 and Transfer_V3 open the same input
    // for this code.
    stage->OnShow(194, [](Window& w) { w.Click(IDCANCEL); });
    stage->OnShow(195, [](Window& w) { w.Click(IDCANCEL); });
    Dispatch(Request("Transfer_V2", "P014A1"));
    Dispatch(Request("Transfer_V3", "P014A1"));
    Dispatch(Request("Transfer_V2", "P014A2"));
    const std::string text = trace.Text();
    EXPECT_THAT(text, HasSubstr("Call transV2Dada2Dada\n"));
    EXPECT_THAT(text, HasSubstr("Call transV3Dada2Dada\n"));
    EXPECT_THAT(text, HasSubstr("p_code is :P014A2"));
    // The giro dialog's flow leaves only its code in the trace. The name is absent although the
    // command before it, with another code, did trace one.
    EXPECT_THAT(text, Not(HasSubstr("Call transV2Dada2DadaTransfer")));
}

TEST_F(TransferCommands, CardSessionFailuresShowTheirBoxAndOpenNoDialog) {
    struct Case {
        const char* name;
        // Changes the fake card or the request just before the dispatch; it runs after the case
        // has a working card in the reader.
        std::function<void(TransferRequest&)> arrange;
        const char* reply;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"reader fails",
         [this](TransferRequest&) {
             fake.FailNext(FakePcsc::Call::EstablishContext, platform::pcsc::kNoService);
         },
         "Transfer_V2||8990||",
         {"讀卡機連線失敗，請確認讀卡機是否已安裝妥當!"}},
        {"card fails",
         [this](TransferRequest&) { fake.RemoveCard(FakeCardStack::kReader); },
         "Transfer_V2||8990||",
         {"晶片卡連線失敗，請檢查晶片卡是否已依正確方向插入讀卡機!"}},
        {"no accounts",
         [this](TransferRequest&) {
             cardsim::CardProfile empty = cardsim::PostalCard();
             // An account of sixteen zeros is an unused place on the card, so a card holding just
             // that one counts as having no accounts.
             empty.accounts = {std::string(16, '0')};
             UseCard(empty);
         },
         "Transfer_V2||8800||",
         {"卡片中無任何帳號資料!。"}},
        {"issuer read refused",
         [this](TransferRequest&) {
             // Refuses the first read of a record. The card's status word is passed on as a
             // decimal number: 0x6A83 is 27267. No box goes with it.
             fake.AnswerNext({0x00, 0xB2, 0x01, 0x04}, {0x6A, 0x83});
         },
         "Transfer_V2||27267||",
         {}},
        {"other issuer",
         [](TransferRequest& r) { r.issuerId = "70000011"; },
         "Transfer_V2||9940||",
         {kOtherCardBox}},
        {"other account",
         [](TransferRequest& r) { r.account = "0000076543210985"; },
         "Transfer_V2||9940||",
         {kOtherCardBox}},
    };
    for (const Case& c : cases) {
        // The case before may have pulled the card out or changed its accounts, so each one starts
        // with a complete card.
        UseCard(cardsim::PostalCard());
        platform::HeadlessHost scripted;
        TransferRequest request = Request("Transfer_V2", "P014A1");
        c.arrange(request);
        EXPECT_EQ(Dispatch(request), c.reply) << c.name;
        std::vector<std::string> boxes;
        for (const platform::ShownMessageBox& box : scripted.MessageBoxes()) {
            boxes.push_back(box.request.text.ToUtf8());
            EXPECT_EQ(box.request.caption.ToUtf8(), "轉帳交易") << c.name;
        }
        EXPECT_EQ(boxes, c.boxes) << c.name;
        // The card is checked before any dialog opens, so a customer with the wrong card never
        // gets to type anything.
        EXPECT_TRUE(scripted.ShownTemplates().empty()) << c.name;
        EXPECT_TRUE(CardIsClosed()) << c.name;
    }
}

TEST_F(TransferCommands, Endings) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // The code expected in the reply, written as decimal, so a status word such as 0x6985
        // appears as 27013.
        std::int32_t result;
        // The templates up to the point where the command ended. They show, for example, that an
        // input that was cancelled is not followed by the anti-fraud box.
        std::vector<int> shown;
        // With "2" nothing is typed for the PIN on the screen; the refused PIN case sets "1" so
        // that the keypad is used.
        const char* readerType = "2";
    };
    using namespace transfer_input;
    const Case cases[] = {
        {"input main menu",
         [this] { stage->OnShow(194, [](Window& w) { w.Click(IDCANCEL); }); },
         rc::kCancelled,
         {194}},
        {"input countdown", [] {}, rc::kCountdownExpired, {194}},
        {"input PIN refused",
         [this] {
             // Set before the dialog opens and kept for the next command beginning 00 20, which is
             // the check of the PIN typed below.
             fake.AnswerNext({0x00, 0x20}, {0x66, 0x20});
             stage->OnShow(194, [this](Window& w) {
                 TypeTransferee(w, *input);
                 TypeRestAndConfirm(w, *input, "1000", kPostalPin);
             });
         },
         0x6620,
         {194},
         "1"},
        {"confirmation cancelled",
         [this] {
             ConfirmInput(194);
             stage->OnShow(214, [](Window& w) { w.Click(confirm_ids::kCancel); });
         },
         rc::kCancelled,
         {194, 222, 214}},
        {"confirmation countdown",
         [this] { ConfirmInput(194); },
         rc::kCountdownExpired,
         {194, 222, 214}},
        {"confirmation passes the commit's code",
         [this] {
             // Holds for this case only, as the loop empties the list before arranging the next
             // one.
             commitResults = {0x6985};
             ConfirmInput(194);
             PressConfirm(214);
         },
         0x6985,
         {194, 222, 214}},
    };
    for (const Case& c : cases) {
        // A new stage before arranging, since the scripts of an earlier case would otherwise still
        // answer. The countdown cases depend on having no script for their window.
        NewStage();
        commitResults.clear();
        c.arrange();
        state.ResultText = "earlier";
        TransferRequest request = Request("Transfer_V2", "P014A1");
        request.readerType = c.readerType;
        EXPECT_EQ(Dispatch(request), "Transfer_V2||" + std::to_string(c.result) + "||") << c.name;
        EXPECT_EQ(stage->ShownTemplates(), c.shown) << c.name;
        // A command that did not succeed leaves the text of an earlier result alone.
        EXPECT_EQ(state.ResultText, "earlier") << c.name;
        EXPECT_TRUE(CardIsClosed()) << c.name;
    }
}

TEST_F(TransferCommands, TheConfirmationContinuesTheInputCountdown) {
    // The wait uses up 440 whole seconds of the input's countdown and leaves 100, with which the
    // confirmation must start. Starting it afresh would give the customer more time than the
    // transfer allows.
    ConfirmInput(194, "", 440500ms);
    stage->OnShow(214, [](Window& w) {
        w.After(1500ms, [](Window& later) {
            EXPECT_EQ(later.Text(confirm_ids::kCountdown), CString(u"100"));
            later.Click(confirm_ids::kConfirm);
        });
    });
    EXPECT_EQ(Split(Dispatch(Request("Transfer_V2", "P014A1")))[1], "0");
    EXPECT_EQ(confirmSeconds, std::vector<int>{100});
}

TEST_F(TransferCommands, AnUnknownCodeOpensNoWindowAndLeavesTheOutput) {
    // PublicDonation is left out; for these three the code picks the flow, and one that is not
    // known ends with 8700.
    for (const char* command : {"Transfer_V2", "Transfer_V3", "TransferPhone"}) {
        state.ResultText = "earlier";
        const std::string reply = Dispatch(Request(command, "X99999"));
        EXPECT_THAT(reply, ::testing::StartsWith(std::string(command) + "||8700||")) << command;
        EXPECT_TRUE(stage->ShownTemplates().empty()) << command;
        EXPECT_TRUE(CardIsClosed()) << command;
        EXPECT_EQ(state.ResultText, "earlier") << command;
    }
}

TEST_F(TransferCommands, ARequestWhoseIvDoesNotDecryptTouchesNoCard) {
    for (const char* command : {"Transfer_V2", "Transfer_V3", "PublicDonation", "TransferPhone"}) {
        // P014A1 is no code of TransferPhone in the table above. That command still answers 9815
        // and not 8700, so the decryption comes before the choice of the flow.
        TransferRequest request = Request(command, "P014A1");
        std::string text = request.Text();
        const std::string iv = request.Value(6);
        // Replaces the encrypted vector in the finished text, leaving the other values as they
        // were. The new one is valid hexadecimal, so the request fails at decrypting and not at
        // reading the digits.
        text.replace(text.find(iv), iv.size(), "00112233445566778899AABBCCDDEEFF");
        fake.ClearCalls();
        EXPECT_THAT(DispatchCommand(state, text),
                    ::testing::StartsWith(std::string(command) + "||9815||"))
            << command;
        // Looks at the calls made and not just at the final state: a card connected and properly
        // closed again would pass CardIsClosed.
        for (const FakePcsc::Record& call : fake.Calls()) {
            EXPECT_NE(call.call, FakePcsc::Call::Transmit) << command;
            EXPECT_NE(call.call, FakePcsc::Call::Connect) << command;
        }
        EXPECT_TRUE(CardIsClosed()) << command;
        EXPECT_TRUE(stage->ShownTemplates().empty()) << command;
    }
}

// The activity between "Transfer_V3" and "Transfer_V3_ACT".
class TransferActivity : public TransferCommands {
protected:
    // A "Transfer_V3" whose input is confirmed with the amount (and the PIN, when it is typed on
    // the screen). On a fresh host.
    std::string ArmActivity(const std::string& amount = "1000", const std::string& pin = "") {
        // Sets only the input script. A test that goes on to the confirmation adds a script for
        // 224 to the same stage.
        NewStage().OnShow(194, [this, amount, pin](Window& w) {
            TypeTransferee(w, *input);
            TypeRestAndConfirm(w, *input, amount, pin);
        });
        return Dispatch(v3);
    }
    // The PIN in the activity's copy of the form.
    std::string HeldPin() const {
        // Empty both when there is no activity and when the activity holds no PIN, so a test
        // asserts first that a PIN was held.
        return state.Activity ? std::string(state.Activity->form.PIN) : std::string();
    }
    std::string Act(const std::string& id) {
        return DispatchCommand(state, "Transfer_V3_ACT||" + id + "||王小明");
    }
    // The same piece of the request that Transfer_V3 sends as its session id; the second command
    // has to repeat it exactly.
    std::string Id() const { return v3.Value(3); }

    // Kept as a member so that arming again uses the same id, and so that a test can change its
    // values before it is sent.
    TransferRequest v3 = Request("Transfer_V3", "P014A1");
};

TEST_F(TransferActivity, SixtySecondsAreAcceptedSixtyOneAreNot) {
    ASSERT_THAT(ArmActivity(), ::testing::StartsWith("Transfer_V3||0||"));
    PressConfirm(224);
    // Exactly sixty seconds are still accepted; the limit is passed only beyond them.
    clock.Advance(60s);
    EXPECT_THAT(Act(Id()), ::testing::StartsWith("Transfer_V3_ACT||0||SEALED1||"));

    ASSERT_THAT(ArmActivity(), ::testing::StartsWith("Transfer_V3||0||"));
    clock.Advance(61s);
    EXPECT_EQ(Act(Id()), "Transfer_V3_ACT||9002||");
    // An activity that ran out takes the entered values with it, so the form no longer holds the
    // account.
    EXPECT_TRUE(state.Form.DepositAccount.empty()) << "the form reset";
    EXPECT_TRUE(CardIsClosed());
}

TEST_F(TransferActivity, AnotherIdEndsTheActivity) {
    ASSERT_THAT(ArmActivity(), ::testing::StartsWith("Transfer_V3||0||"));
    EXPECT_EQ(Act("another"), "Transfer_V3_ACT||9001||");
    EXPECT_TRUE(state.Form.DepositAccount.empty());
    // The right id comes too late: the wrong one has already ended the activity, so an id cannot
    // be tried repeatedly.
    EXPECT_EQ(Act(Id()), "Transfer_V3_ACT||9001||");
    EXPECT_TRUE(stage->ShownTemplates() == std::vector<int>({194, 222}));
}

TEST_F(TransferActivity, AnInputThatDidNotEndWithZeroArmsNothing) {
    stage->OnShow(194, [](Window& w) { w.Click(IDCANCEL); });
    EXPECT_EQ(Dispatch(v3), "Transfer_V3||8990||");
    // Cancelling the input leaves no activity behind, so the second command finds nothing to
    // confirm.
    EXPECT_EQ(Act(Id()), "Transfer_V3_ACT||9001||");

    v3.account = "0000076543210985";  // the card check fails
    EXPECT_EQ(Dispatch(v3), "Transfer_V3||9940||");
    EXPECT_EQ(Act(Id()), "Transfer_V3_ACT||9001||");
    // The single entry is from the cancelled input; the second Transfer_V3 failed at the card and
    // opened no window.
    EXPECT_TRUE(stage->ShownTemplates() == std::vector<int>({194}));
}

TEST_F(TransferActivity, ACommittedActivityCannotBeCommittedAgain) {
    ASSERT_THAT(ArmActivity(), ::testing::StartsWith("Transfer_V3||0||"));
    PressConfirm(224);
    EXPECT_THAT(Act(Id()), ::testing::StartsWith("Transfer_V3_ACT||0||SEALED1||"));
    // The successful commit used the activity up. Asking again gives 9001 and must not reach the
    // commit seam a second time.
    EXPECT_EQ(Act(Id()), "Transfer_V3_ACT||9001||");
    EXPECT_EQ(commits.size(), 1u);
}

TEST_F(TransferActivity, WhatIsConfirmedIsWhatWasEnteredOnce) {
    ASSERT_THAT(ArmActivity("1234"), ::testing::StartsWith("Transfer_V3||0||"));
    const std::string account = state.Form.DepositAccount;

    // The card refuses the write, the customer cancels; then the page asks again.
    commitResults = {0x6985};
    NewStage().OnShow(224, [](Window& w) { w.Click(confirm_ids::kConfirm); });
    // 0x6985 in decimal. Neither this failure nor the cancel that follows ends the activity, so
    // the same id works again.
    EXPECT_EQ(Act(Id()), "Transfer_V3_ACT||27013||");
    NewStage().OnShow(224, [](Window& w) { w.Click(confirm_ids::kCancel); });
    EXPECT_EQ(Act(Id()), "Transfer_V3_ACT||8990||");

    // A plain command writes form fields in between.
    EXPECT_EQ(DispatchCommand(state, "VerifyPIN||null"), "VerifyPIN||0");
    // Overwrites the session's form on purpose. The commit must take its values from the
    // activity's own copy, otherwise these would be sent.
    state.Form.DepositAccount = "99999999999999";
    state.Form.transAmount = "0";

    NewStage();
    PressConfirm(224);
    EXPECT_THAT(Act(Id()), ::testing::StartsWith("Transfer_V3_ACT||0||SEALED2||"));
    ASSERT_EQ(commits.size(), 2u);
    // 1234 with two decimals is 123400, filled up to fourteen digits. The earlier failed attempt
    // must not have converted it already, or two more zeros would appear.
    EXPECT_EQ(commits[1].amount, "00000000123400") << "the entered amount with 00";
    EXPECT_EQ(commits[1].depositAccount, account);
    EXPECT_EQ(commits[1].accountName, "王小明");
}

TEST_F(TransferActivity, ACommandThatResetsTheFormOrARequestAfter60SecondsEndsIt) {
    struct Case {
        const char* name;
        std::string request;
        std::chrono::seconds after;  // between "Transfer_V3" and the request
        // 9001 means that no activity is left, 9002 that it ran out, and 8990 is the cancel of a
        // confirmation that did open, which proves the activity was kept.
        const char* act;             // the reply of "Transfer_V3_ACT" then
    };
    // The commands that reset the form do so also when their request does not decrypt.
    const Case cases[] = {
        {"Transfer_V2", Request("Transfer_V2", "P014A1").Text(), 0s, "Transfer_V3_ACT||9001||"},
        {"CommACCT_Add", "CommACCT_Add||1||2||3", 0s, "Transfer_V3_ACT||9001||"},
        {"CardLess_Reset", "CardLess_Reset||1||2||3||4||5||6||7", 0s, "Transfer_V3_ACT||9001||"},
        {"CardLess_Apply", "CardLess_Apply||1||2||3||4||5||6||7", 0s, "Transfer_V3_ACT||9001||"},
        {"BondingDevice_Apply", "BondingDevice_Apply||1||2||3||4||5||6||7||8", 0s,
         "Transfer_V3_ACT||9001||"},
        {"any request after 61 seconds", "MimaHash||abc", 61s, "Transfer_V3_ACT||9002||"},
        {"a request after 60 seconds", "MimaHash||abc", 60s, "Transfer_V3_ACT||8990||"},
    };
    // Makes the PIN be typed on the screen, so that the activity holds one and its removal can be
    // seen.
    v3.readerType = "1";
    for (const Case& c : cases) {
        ASSERT_THAT(ArmActivity("1000", kPostalPin), ::testing::StartsWith("Transfer_V3||0||"))
            << c.name;
        ASSERT_FALSE(HeldPin().empty()) << c.name;
        // At 60 seconds the unrelated request leaves the activity alone, and at 61 it wipes the
        // held PIN even before Transfer_V3_ACT arrives.
        clock.Advance(c.after);
        // Ends the dialog that the Transfer_V2 case opens; the script below serves the case whose
        // activity survives.
        NewStage().OnShow(194, [](Window& w) { w.Click(IDCANCEL); });
        stage->OnShow(224, [](Window& w) { w.Click(confirm_ids::kCancel); });
        const std::string word = c.request.substr(0, c.request.find("||"));
        EXPECT_THAT(DispatchCommand(state, c.request), ::testing::StartsWith(word + "||"))
            << c.name;
        const bool kept = c.act == std::string("Transfer_V3_ACT||8990||");  // its cancel
        // Checked between the two commands, so the PIN must be gone as a result of the request
        // itself and not of the Transfer_V3_ACT that follows.
        EXPECT_EQ(HeldPin().empty(), !kept) << c.name;
        EXPECT_EQ(Act(Id()), c.act) << c.name;
    }
}

TEST_F(TransferCommands, TheBankCardSignsTheAccountChosen) {
    cardsim::CardProfile gap = cardsim::BankCard();
    const std::string chosen = "0000987654321098";
    // The middle place is unused and left out of the dialog's list. Item 1 of the combo is
    // therefore the card's third account, and the index must be "03"; counting positions in the
    // list would give "02" and sign for another account.
    gap.accounts = {kBankAccount, std::string(16, '0'), chosen};
    UseCard(gap);
    // Without the scripted commit the transfer goes through to the card, so the record that was
    // written can be examined.
    seams.commit = nullptr;  // the transaction engine on the card
    stage->OnShow(202, [this](Window& w) {
        w.Choose(transfer_input::kFromAccountCombo, 1);
        // The choice of the account is handled before the remaining fields are filled.
        w.After(0ms, [this](Window& second) {
            TypeTransferee(second, *input);
            TypeRestAndConfirm(second, *input, "1000", "");
        });
    });
    PressConfirm(215);
    const std::vector<std::string> reply = Split(Dispatch(Request("Transfer_V2", "0306")));
    ASSERT_GE(reply.size(), 2u);
    EXPECT_EQ(reply[1], "0");
    EXPECT_EQ(state.Form.AccountIndex, "03") << "record 5 of the card";
    std::vector<cardsim::Bytes> writes;
    for (const cardsim::Bytes& command : otherCard->Commands()) {
        // Picks the writes by class 00 and instruction E2. Exactly one is expected, as a second
        // would mean a second transfer.
        if (command.size() > 2 && command[0] == 0x00 && command[1] == 0xE2) {
            writes.push_back(command);
        }
    }
    ASSERT_EQ(writes.size(), 1u);
    const std::string record(writes[0].begin(), writes[0].end());
    // The chosen account must be in the written bytes and the card's first account must not, so
    // the choice reaches the signed data and not just the form.
    EXPECT_THAT(record, HasSubstr(chosen));
    EXPECT_THAT(record, Not(HasSubstr(kBankAccount)));
}

TEST_F(TransferCommands, PublicDonationLeavesTheReplyValues) {
    // Values as a transfer command might have left them. The donation's reply carries neither, so
    // the command must not touch them.
    state.ReplyChoice = "left";
    state.ReplyDisplayOption = "left too";
    ConfirmInput(199);
    // Closing the confirmation by its window counts as a cancel and gives 8990.
    stage->OnShow(193, [](Window& w) { w.Close(); });
    EXPECT_EQ(Dispatch(Request("PublicDonation", "P014A1")), "PublicDonation||8990||");
    EXPECT_EQ(state.ReplyChoice, "left");
    EXPECT_EQ(state.ReplyDisplayOption, "left too");
}

TEST_F(TransferCommands, ThePinTypedOnTheScreenStaysOutOfTheTraceAndTheForm) {
    UseBankCard();
    TransferRequest request = Request("Transfer_V2", "0306");
    // Reader type "1" has the PIN typed on the keypad, which is the path where it passes through
    // the dialog and could be traced.
    request.readerType = "1";
    ConfirmInput(202, kBankPin);
    stage->OnShow(215, [this](Window& w) {
        // The click comes first and the card moves are timed from then: out after a quarter of a
        // second, back after two and a half, while the prompt 191 waits for it. Without the return
        // the command could not go on to its commit.
        w.Click(confirm_ids::kConfirm);
        clock.At(clock.Now() + 250ms, [this] { fake.RemoveCard(FakeCardStack::kReader); });
        clock.At(clock.Now() + 2500ms,
                 [this] { fake.InsertCard(FakeCardStack::kReader, *otherCard); });
    });
    EXPECT_EQ(Split(Dispatch(request))[1], "0");
    EXPECT_THAT(stage->ShownTemplates(), ::testing::Contains(191)) << "the card prompt";
    EXPECT_EQ(commits.size(), 1u);
    EXPECT_THAT(trace.Text(), Not(HasSubstr(kBankPin)));
    // The form used the PIN for the transfer and must have dropped it by the time the command has
    // replied.
    EXPECT_TRUE(state.Form.PIN.empty());
}

TEST_F(TransferCommands, ACardPulledOutBetweenTheDialogsEndsWith8990) {
    ConfirmInput(194);
    stage->OnShow(214, [this](Window& w) {
        // The input was completed with the card present; it goes missing only as the confirmation
        // is pressed. The commit must not be reached then.
        fake.RemoveCard(FakeCardStack::kReader);
        w.Click(confirm_ids::kConfirm);
    });
    EXPECT_EQ(Dispatch(Request("Transfer_V2", "P014A1")), "Transfer_V2||8990||");
    EXPECT_TRUE(commits.empty());
}

TEST_F(TransferCommands, AStopWhileADialogIsOpenAnswers8990AndDisconnects) {
    for (const int stopped : {194, 214}) {
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        // To get as far as the confirmation the input has to be completed first. When the input
        // itself is stopped, its only script is the stop.
        if (stopped == 214) {
            scripted.OnShow(194, [this](Window& w) {
                TypeTransferee(w, *input);
                TypeRestAndConfirm(w, *input, "1000", "");
            });
        }
        scripted.OnShow(stopped,
                        [](Window&) { platform::MessageLoop::Current().Queue()->RequestStop(); });
        EXPECT_THAT(Dispatch(Request("Transfer_V2", "P014A1")),
                    ::testing::StartsWith("Transfer_V2||8990||"))
            << stopped;
        EXPECT_TRUE(CardIsClosed()) << stopped;
        EXPECT_TRUE(commits.empty()) << stopped;
        // The request stays on the thread's queue after the command and would also stop the next
        // round's dialog.
        platform::MessageLoop::Current().Queue()->ClearStop();
    }
}
