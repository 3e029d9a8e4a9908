/*
 * Runs the five transfer input dialogs without a screen, against a fake card reader, and checks
 * their results, message boxes, form contents and card commands. Each test opens a dialog on the
 * fixture's form and card session, registers scripts by template id on a HeadlessHost, and then
 * calls DoModal, which plays them. Scripts click keys by the digit they show, and queue later
 * steps with After so that earlier input is handled first. Because a dialog disconnects the card
 * when its confirm step completes, tests that run several dialogs reconnect between runs, and a
 * requested stop must be cleared before the next dialog.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/RandomSource.h"
#include "postal/GiroToPassbookDialog.h"
#include "postal/GiroTransferDialog.h"
#include "postal/PassbookToGiroDialog.h"
#include "postal/PassbookTransferDialog.h"
#include "postal/PublicDonationDialog.h"
#include "resources/templates/TransferInputIds.h"
#include "support/FakeCardStack.h"
#include "support/FakeReaderTest.h"
#include "support/QtTestApplication.h"
#include "toolkit/AlertBox.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"

namespace {

using namespace std::chrono_literals;
using namespace transfer_input;
using Window = platform::ScriptedWindow;

// Also the value expected in form.DepositBank for every dialog but the donation, which names its
// own bank.
constexpr const char* kIssuerId = "70000218";
// The simulated card's PIN: one no other value holds (the demo card's own, 123456, stands in the
// accounts here), so a trace that held it would show.
constexpr const char* kPin = "907153";
// Shown when a key of the real keyboard is pressed, Enter and Esc included.
constexpr const char16_t* kKeypadOnly = u"為避免交易資料遭竄改，\n請使用畫面上的數字鍵盤";
// Serves two checks: a typed account with a wrong check digit at confirm, and a list entry that is
// refused as soon as it is chosen.
constexpr const char16_t* kAccountError = u"您輸入的帳號資料錯誤，請查明後再做！";

// Gives every dialog class a factory of the same signature, so that a plain function pointer in
// kRows can create any of them.
template <class Dialog>
std::unique_ptr<TransferInputDialog> Make() {
    return std::make_unique<Dialog>();
}

// One dialog under test. The texts are narrow UTF-8 strings, so limitMessage goes through
// CString::FromUtf8 before it is compared.
struct Row {
    const char* name;
    int templateId;
    std::unique_ptr<TransferInputDialog> (*make)();
    const char* account;       // a good transferee account
    const char* limitMessage;  // at the 15th or 9th account key
};

// The order is relied on: tests pick rows by index (0 for 194, 3 for 197, 4 for 199), and
// AcceptedInputFillsTheForm keeps a table of expectations in the same order. A new row belongs at
// the end, with an entry added there.
const Row kRows[] = {
    {"194", 194, Make<CTransFPOST2DADA>, "12345690000001", "轉入帳號長度不得大於14位"},
    {"195", 195, Make<CTransFPOST2DADATransfer>, "12345678", "轉入帳號長度不得大於8位"},
    {"196", 196, Make<CTransFPOSTTRANSFER2DADA>, "12345690000001", "轉入帳號長度不得大於14位"},
    {"197", 197, Make<CTransFPT2PT>, "12345678", "轉入帳號長度不得大於8位"},
    {"199", 199, Make<CTransFPUBLICDONATION>, "12345678", "轉入帳號長度不得大於8位"},
};

// Finds the control id of the key that shows the digit. If none does, the test is marked as failed
// but the first key is returned, so that the script still runs on to the end of the dialog.
int KeyOf(const TransferInputDialog& dialog, char digit) {
    for (int k = 0; k < CVKB::kPositions; ++k) {
        if (dialog.keypad.shown[std::size_t(k)] == digit) {
            return kFirstKey + k;
        }
    }
    ADD_FAILURE() << "no key shows " << digit;
    return kFirstKey;
}

void Press(Window& window, const TransferInputDialog& dialog, std::string_view digits) {
    for (const char digit : digits) {
        window.Click(KeyOf(dialog, digit));
    }
}

// What a script types before it presses the confirm button.
struct Input {
    // Not explicit, so a script can write just {"12345678"} and get an amount of 1000, the card's
    // own PIN and the code on display. An empty string for the code differs from nullopt: it types
    // no code at all.
    Input(std::string typedAccount, std::string typedAmount = "1000", std::string typedPin = kPin,
          std::optional<std::string> typedCode = std::nullopt)
        : account(std::move(typedAccount)),
          amount(std::move(typedAmount)),
          pin(std::move(typedPin)),
          code(std::move(typedCode)) {}

    std::string account;
    std::string amount;
    std::string pin;
    std::optional<std::string> code;  // none: the code shown
};

// Fills the fields in a fixed order and leaves the verify code field active. Tests rely on that: a
// refusal that doesn't move to another field is seen as activeField 5.
void Fill(Window& window, const TransferInputDialog& dialog, const Input& input) {
    Press(window, dialog, input.account);  // the account field is active when the dialog opens
    window.Click(kAmountDisplay);
    Press(window, dialog, input.amount);
    // Without a PIN the display isn't clicked either, since it is hidden when the reader takes the
    // PIN itself.
    if (!input.pin.empty()) {
        window.Click(kPinDisplay);
        Press(window, dialog, input.pin);
    }
    window.Click(kVerifyCodeEdit);
    Press(window, dialog, input.code ? *input.code : dialog.verifyCodeImage.VerifyCode.ToUtf8());
}

// Runs each step once the input of the one before, and any box it opened, has been handled.
using Step = std::function<void(Window&)>;
// Each call runs one step and queues the rest as a new call, so the recursion goes through the
// message loop and ends when the list is empty.
void Chain(Window& window, std::vector<Step> steps) {
    if (steps.empty()) {
        return;
    }
    const Step first = steps.front();
    steps.erase(steps.begin());
    first(window);
    // steps is captured by value because this function has returned long before the queued call
    // runs.
    window.After(0ms, [steps](Window& next) { Chain(next, steps); });
}

// Reduces the recorded boxes to their texts, in the order shown, so that a whole run can be
// compared in one assertion.
std::vector<CString> Texts(const std::vector<platform::ShownMessageBox>& boxes) {
    std::vector<CString> texts;
    texts.reserve(boxes.size());
    for (const platform::ShownMessageBox& box : boxes) {
        texts.push_back(box.request.text);
    }
    return texts;
}

// Counts the commands sent to the card that begin with 00 20, the ISO 7816 VERIFY instruction.
// Tests use it to tell whether a press got as far as the card. The size test comes first so that a
// very short command is not indexed.
int VerifyCommands(const FakePcsc& fake) {
    int count = 0;
    for (const cardsim::Bytes& command : fake.Commands()) {
        count += command.size() > 2 && command[0] == 0x00 && command[1] == 0x20 ? 1 : 0;
    }
    return count;
}

// Holds the card session, the form and a default host that all tests share. The fake card accepts
// kPin. Open hands out dialogs that point at the members here, so a dialog must not outlive the
// fixture.
class TransferInput : public FakeReaderTest {
protected:
    TransferInput() : FakeReaderTest(PostalCardWithPin(kPin)) {}
    void SetUp() override {
        Connect();
        form.IssuerId = kIssuerId;
        form.IssuerAccount = "00012345678901";
        form.DADAAccount = "87654321";
        form.readerType = "1";
        form.AGSELFAMT = "50000";
        // The limit that TheConfirmPipeline varies for typed accounts. At 30000, the default
        // amount of 1000 passes.
        form.NAGSELFAMT = "30000";
        // Template 222 is used both for the warning about a watched account and for the final
        // question. Tests that expect it on a HeadlessHost of their own register it again there.
        host.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
    }
    // A requested stop stays on the thread's queue after the dialog has ended, and would otherwise
    // end the first dialog of the next test.
    void TearDown() override { platform::MessageLoop::Current().Queue()->ClearStop(); }

    // A fresh connection for the next run.
    void Reconnect() {
        // Disconnecting first also covers runs that ended before the dialog had released the card.
        IFD_DisConnectCard(ifd);
        Connect();
    }

    // Creates the row's dialog on the fixture's session and form. Both lists hold entries of the
    // form account$name, where the account in a common entry has a three-digit bank code in front,
    // as in 70012345678$w.
    std::unique_ptr<TransferInputDialog> Open(const Row& row,
                                              const std::vector<std::string>& agreed = {},
                                              const std::vector<std::string>& common = {}) {
        auto dialog = row.make();
        dialog->ifd = &ifd;
        dialog->SetData(&form, agreed, common);
        // watchText is read here, so a test has to set it before it calls Open.
        dialog->warningText = watchText;
        return dialog;
    }

    platform::HeadlessHost host;
    transactionForm form;
    std::string watchText;
};

TEST_F(TransferInput, AcceptedInputFillsTheForm) {
    struct Expected {
        const char* depositBank;
        bool remark;
    };
    // One entry for each row of kRows, in the same order. Only the first dialog goes through the
    // remark editor, and only the donation has a deposit bank other than the issuer's.
    const Expected expected[] = {
        {kIssuerId, true},  {kIssuerId, false},  {kIssuerId, false},
        {kIssuerId, false}, {"70000000", false},
    };
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        platform::HeadlessHost scripted;
        // Keeps the main window within reach of the editor's script, which has to queue the
        // confirm on it from inside the nested dialog.
        std::optional<Window> main;
        const auto confirm = [](Window& filled) { filled.Click(kConfirm); };
        scripted.OnShow(212, [&main, confirm](Window& memo) {
            memo.Type(1076, u"房租");
            memo.After(0ms, [&main, confirm](Window& typed) {
                typed.Click(IDOK);
                main->After(0ms, confirm);  // once the editor has closed
            });
        });
        // Emptied for each row, so that a value left by the dialog before can't satisfy the checks
        // below. This also drops the fixture's limits, so these runs have an empty one.
        form = {};
        form.IssuerId = kIssuerId;
        form.IssuerAccount = "00012345678901";
        form.readerType = "1";
        Reconnect();
        auto dialog = row.make();
        dialog->ifd = &ifd;
        dialog->SetData(&form, {}, {});
        scripted.OnShow(row.templateId, [&](Window& window) {
            main = window;
            Fill(window, *dialog, {row.account});
            if (expected[i].remark) {
                // Opens the editor; the confirm then comes from the script for 212. The other rows
                // have no editor to wait for and queue it directly.
                window.Click(kRemarkOtherEdit);
            } else {
                window.After(0ms, confirm);
            }
        });
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        EXPECT_EQ(dialog->DoModal(), 0) << row.name;
        EXPECT_EQ(form.DepositBank, expected[i].depositBank) << row.name;
        EXPECT_EQ(form.DepositAccount, row.account) << row.name;
        EXPECT_EQ(form.transAmount, "1000") << row.name;
        EXPECT_EQ(form.PIN, kPin) << row.name;
        // The form holds the remark in two bytes per character, so 房租 takes four bytes here, where
        // UTF-8 would need six.
        EXPECT_EQ(form.RemarksToOtherParty, expected[i].remark ? "\xA9\xD0\xAF\xB2" : "")
            << row.name;
        // Source 2 means typed on the keypad. An agreed list entry gives 1 and a common one gives
        // 3.
        EXPECT_EQ(dialog->transfereeSource, 2) << row.name;
        EXPECT_EQ(fake.OpenCards(), 0u) << row.name << ": the card is disconnected";
        EXPECT_TRUE(scripted.MessageBoxes().empty()) << row.name;

        const std::string debug = trace.Text();
        EXPECT_NE(debug.find("call BtnConfirm In C"), std::string::npos) << row.name;
        // The PIN must not appear anywhere in the trace. This is why kPin differs from every other
        // value that is typed.
        EXPECT_EQ(debug.find(kPin), std::string::npos) << row.name << ": " << debug;
        if (i == 0) {
            EXPECT_NE(debug.find("call BtnConfirm In CTransFPOST2DADA\n"), std::string::npos);
            // Amount and account are written without a separator: 1000 followed by 12345690000001.
            EXPECT_NE(debug.find("out account and out amount is:\n100012345690000001"),
                      std::string::npos);
        } else {
            // This can hold only if the text read for a later row no longer contains the line that
            // the first row wrote.
            EXPECT_EQ(debug.find("out account"), std::string::npos) << row.name;
        }
    }
}

// Every dialog is run with every ending. All of them must return 2 and leave no PIN in the form,
// even when the card has already accepted it.
TEST_F(TransferInput, EveryWayOfEnding) {
    struct Ending {
        const char* name;
        std::function<void(Window&, TransferInputDialog&)> act;
        int result;
    };
    // Asks the message loop of the current thread to stop, which the dialog has to treat like a
    // cancel.
    const auto stop = [] { platform::MessageLoop::Current().Queue()->RequestStop(); };
    const Ending endings[] = {
        {"main menu", [](Window& w, TransferInputDialog&) { w.Click(IDCANCEL); }, 2},
        {"Enter and Esc do nothing",
         [](Window& w, TransferInputDialog&) {
             // Separate steps, because a refused key brings up a box that has to be gone before
             // the next input. The last click is what ends the dialog, so the result shows the
             // dialog survived a click on IDOK as well.
             Chain(w, {[](Window& k) { k.Key(VK_RETURN); }, [](Window& k) { k.Key(VK_ESCAPE); },
                       [](Window& k) { k.Click(IDOK); }, [](Window& k) { k.Click(IDCANCEL); }});
         },
         2},
        {"a stop", [stop](Window&, TransferInputDialog&) { stop(); }, 2},
        {"declined final box",
         [](Window& w, TransferInputDialog& d) {
             // The account must have the dialog's own length and valid check digits, or the press
             // would be refused before the final question is reached.
             Fill(w, d,
                  {std::string(d.variant.accountDigits == 14 ? "12345690000001" : "12345678")});
             w.Click(kConfirm);
         },
         2},
    };
    for (const Row& row : kRows) {
        for (const Ending& ending : endings) {
            // The ending with a stop leaves it pending, and the next dialog in the loop would end
            // before its script had run.
            platform::MessageLoop::Current().Queue()->ClearStop();
            Reconnect();
            auto dialog = Open(row);
            platform::HeadlessHost scripted;
            // Only the declined ending gets as far as this box; there, the cancel decides the
            // result.
            scripted.OnShow(222, [](Window& alert) { alert.Click(IDCANCEL); });
            scripted.OnShow(row.templateId, [&](Window& window) { ending.act(window, *dialog); });
            EXPECT_EQ(dialog->DoModal(), ending.result) << row.name << " " << ending.name;
            EXPECT_EQ(form.PIN, "") << row.name << " " << ending.name;
        }
    }
}

TEST_F(TransferInput, TheCountdownEndsTheDialogAfterFiveHundredFortyTwoSeconds) {
    for (const Row& row : kRows) {
        auto dialog = Open(row);
        platform::HeadlessHost scripted;
        std::vector<CString> shown;
        scripted.OnShow(row.templateId, [&shown](Window& window) {
            EXPECT_EQ(window.Control(kCountdownLabel).colours.text, RGB(255, 0, 0));
            // Both samples are taken half a second away from a full second, so neither falls
            // together with a tick. Between them lie 539 seconds, in which the label goes from 540
            // to 001, one for each second.
            window.After(1500ms, [&shown](Window& w) { shown.push_back(w.Text(kCountdownLabel)); });
            window.After(540500ms,
                         [&shown](Window& w) { shown.push_back(w.Text(kCountdownLabel)); });
        });
        const platform::Milliseconds start = clock.Now();
        // 9950 is the result for a countdown that ran out, which keeps it apart from the 2 of a
        // cancel.
        EXPECT_EQ(dialog->DoModal(), 9950) << row.name;
        // Measured on the fixture's clock, from before DoModal until it has returned.
        EXPECT_EQ(clock.Now() - start, 542000ms) << row.name;
        EXPECT_EQ(shown, (std::vector<CString>{u"540", u"001"})) << row.name;
        EXPECT_EQ(clock.Sleeps().back(), 1000ms) << row.name;
        EXPECT_EQ(dialog->countdown, 0) << row.name;
    }
}

// A box or editor that is answered after the countdown ran out, or during a stop, ends the
// press: nothing more reaches the card or the form.
TEST_F(TransferInput, NothingHappensAfterANestedRunEndedTheDialog) {
    // These nine digits occur in 12345690000001, so the rows with that account get the warning
    // box. They can't occur in an eight-digit account, so the other rows pass on to later steps.
    watchText = "123456900";
    struct Case {
        const char* name;
        const Row& row;
        Input input;
        bool stop;  // else the countdown runs out while the box is open
        int verifies;
    };
    // The count of VERIFY commands shows where each box stands in the confirm step. The watch
    // warning comes before the card, hence 0. The final question and the refusal of a seven-digit
    // account come after the PIN check, hence 1.
    const Case cases[] = {
        {"194 watch box, countdown", kRows[0], {"12345690000001"}, false, 0},
        {"196 watch box, stop", kRows[2], {"12345690000001"}, true, 0},
        {"195 final box, countdown", kRows[1], {"12345678"}, false, 1},
        {"199 final box, stop", kRows[4], {"12345678"}, true, 1},
        {"197 refusal box, countdown", kRows[3], {"1234567"}, false, 1},
    };
    for (const Case& c : cases) {
        platform::MessageLoop::Current().Queue()->ClearStop();
        Reconnect();
        // Emptied so that the bank found at the end was written by this run and not by the dialog
        // before.
        form.DepositBank.clear();
        auto dialog = Open(c.row);
        platform::HeadlessHost scripted;
        // Answers with OK in both variants, but too late: either a stop has been requested just
        // before, or the countdown has run out in the meantime. The dialog must not go on because
        // of that OK.
        const auto late = [&c](Window& box) {
            if (c.stop) {
                platform::MessageLoop::Current().Queue()->RequestStop();
                box.Click(IDOK);
            } else {
                // 600 seconds is longer than the 542 of the countdown, so the time runs out while
                // the box is still open.
                box.After(600s, [](Window& w) { w.Click(IDOK); });
            }
        };
        scripted.OnShow(222, late);
        // Plain message boxes such as the refusal don't come through template 222 and need the
        // same late answer here.
        scripted.OnMessageBox([&c](const platform::ScriptedBox& box) {
            if (c.stop) {
                platform::MessageLoop::Current().Queue()->RequestStop();
                box.Answer(IDOK);
            } else {
                box.AnswerAfter(600s, IDOK);
            }
        });
        scripted.OnShow(c.row.templateId, [&](Window& window) {
            Fill(window, *dialog, c.input);
            window.Click(kConfirm);
        });
        // The outer dialog reports what ended it, not the OK from the box: 2 for a stop and 9950
        // for the countdown.
        EXPECT_EQ(dialog->DoModal(), c.stop ? 2 : 9950) << c.name;
        EXPECT_EQ(VerifyCommands(fake), c.verifies) << c.name;
        EXPECT_EQ(form.PIN, "") << c.name;
        // The donation names its bank once the account passed, whatever came after.
        EXPECT_EQ(form.DepositBank, c.row.templateId == 199 ? "70000000" : kIssuerId) << c.name;
    }
}

TEST_F(TransferInput, AStopWhileTheRemarkEditorIsOpenEndsWithoutTheRemark) {
    auto dialog = Open(kRows[0]);
    host.OnShow(212, [](Window& memo) {
        memo.Type(1076, u"房租");
        memo.After(0ms, [](Window& typed) {
            // The stop is requested before OK is clicked, so the editor is closed by OK while the
            // loop is already ending. The text must then not be taken over.
            platform::MessageLoop::Current().Queue()->RequestStop();
            typed.Click(IDOK);
        });
    });
    host.OnShow(194, [&](Window& window) {
        Fill(window, *dialog, {"12345690000001"});
        window.Click(kRemarkOtherEdit);
    });
    EXPECT_EQ(dialog->DoModal(), 2);
    EXPECT_EQ(form.RemarksToOtherParty, "");
    // No confirm was pressed, so the card must not have been asked.
    EXPECT_EQ(VerifyCommands(fake), 0);
}

TEST_F(TransferInput, TheWatchTextWarningAsksBeforeTheCard) {
    // One press with a given watch text. The account is either typed or taken from the first entry
    // of a list, in which case account is empty.
    struct Case {
        const char* name;
        const Row& row;
        std::string watch;
        int combo;  // 0: typed on the keypad
        std::string account;
        bool asked;
    };
    // The warning needs a watch text of exactly nine characters that occurs in the account, not
    // necessarily at its start: 234569000 begins at the second digit of 12345690000001. Texts of
    // eight or ten characters don't ask, although they occur in it too. Agreed entries are exempt,
    // and dialog 195 doesn't ask even though its listed account begins with the watch text.
    const Case cases[] = {
        {"194 typed", kRows[0], "123456900", 0, "12345690000001", true},
        {"196 typed", kRows[2], "234569000", 0, "12345690000001", true},
        {"196 common entry", kRows[2], "234569000", kCommonCombo, "", true},
        {"195 common entry", kRows[1], "123456789", kCommonCombo, "", false},
        {"194 eight characters", kRows[0], "12345690", 0, "12345690000001", false},
        {"194 ten characters", kRows[0], "1234569000", 0, "12345690000001", false},
        {"194 agreed entry", kRows[0], "123456900", kAgreedCombo, "", false},
        {"196 agreed entry", kRows[2], "123456900", kAgreedCombo, "", false},
    };
    for (const Case& c : cases) {
        Reconnect();
        watchText = c.watch;
        // For 195 the listed account begins with 123456789, the watch text of that case, so the
        // missing warning can't be explained by a text that doesn't match.
        const std::string listed = c.row.templateId == 195 ? "12345678901238" : "12345690000001";
        auto dialog = Open(c.row, {listed + "$x"}, {"700" + listed + "$y"});
        platform::HeadlessHost scripted;
        std::vector<CString> titles;
        scripted.OnShow(222, [&titles](Window& alert) {
            titles.push_back(alert.Text(AlertBox::kTitleId));
            alert.Click(IDCANCEL);
        });
        scripted.OnShow(c.row.templateId, [&](Window& window) {
            if (c.combo != 0) {
                // Item 0 is the heading of the list, so 1 is the first real entry.
                window.Choose(c.combo, 1);
            }
            // After a list choice the amount field is active, and an account typed now would end
            // up there. The cases with a list therefore have an empty one.
            Fill(window, *dialog, {c.account});
            window.Click(kConfirm);
        });
        EXPECT_EQ(dialog->DoModal(), 2) << c.name;
        // Every box is cancelled, so there must be just one. Its title tells which of the two
        // questions it was, since both use template 222.
        ASSERT_EQ(titles.size(), 1u) << c.name;
        EXPECT_EQ(titles[0], c.asked ? u"提示訊息" : u"請勿依他人指示操作") << c.name;
        // A declined warning leaves the card untouched, while the final question comes only after
        // the PIN has been verified.
        EXPECT_EQ(VerifyCommands(fake), c.asked ? 0 : 1) << c.name;
        EXPECT_TRUE(scripted.MessageBoxes().empty()) << c.name;
    }
}

TEST_F(TransferInput, KeypadAndKeyboardRefusals) {
    for (const Row& row : kRows) {
        auto dialog = Open(row);
        platform::HeadlessHost scripted;
        int accountDigits = 0;
        int amountDigits = 0;
        int pinDigits = 0;
        scripted.OnShow(row.templateId, [&](Window& window) {
            const TransferInputDialog& d = *dialog;
            // One digit more than the account takes: 15 ones for a 14-digit dialog and 9 for an
            // 8-digit one. The last key brings up the limit message.
            const std::string tooLong(std::size_t(d.variant.accountDigits) + 1, '1');
            // One step for each expected box. The box has to be answered before the next input, or
            // the order of the texts below would not be certain.
            Chain(window, {
                              [&, tooLong](Window& w) { Press(w, d, tooLong); },
                              [&](Window& w) {
                                  w.Click(kAmountDisplay);
                                  // Refused and not stored, so the amount is still empty when the
                                  // next step types eleven digits, of which ten are kept.
                                  Press(w, d, "0");  // an amount never begins with 0
                              },
                              [&](Window& w) { Press(w, d, "10000000000"); },
                              [&](Window& w) {
                                  w.Click(kPinDisplay);
                                  // Thirteen digits, of which the last is refused, so the count
                                  // label reads 12.
                                  Press(w, d, "1234567890123");
                              },
                              [](Window& w) { w.Key('A'); },
                              [](Window& w) { w.Key(VK_RETURN); },
                              [](Window& w) { w.Key(VK_ESCAPE); },
                              [](Window& w) { w.Key('X', true); },  // Alt keys pass
                              [&](Window& w) {
                                  // Read while the dialog is still open and compared after DoModal
                                  // has returned.
                                  accountDigits = d.typedAccountTokens.Count();
                                  amountDigits = d.amountTokens.Count();
                                  pinDigits = d.pinTokens.Count();
                                  EXPECT_EQ(w.Text(kPinCountLabel), u"12") << row.name;
                                  w.Click(IDCANCEL);
                              },
                          });
        });
        EXPECT_EQ(dialog->DoModal(), 2) << row.name;
        EXPECT_EQ(accountDigits, dialog->variant.accountDigits) << row.name;
        EXPECT_EQ(amountDigits, 10) << row.name;
        EXPECT_EQ(pinDigits, 12) << row.name;
        // Seven boxes for eight inputs that could cause one: the Alt key must not add any.
        const std::vector<CString> expected = {
            CString::FromUtf8(row.limitMessage),
            u"轉帳金額第1碼不可為0",
            u"轉帳金額長度不得大於10位",
            u"晶片卡密碼長度不得大於12位",
            kKeypadOnly,
            kKeypadOnly,
            kKeypadOnly,
        };
        EXPECT_EQ(Texts(scripted.MessageBoxes()), expected) << row.name;
        for (std::size_t i = 0; i < scripted.MessageBoxes().size(); ++i) {
            const auto& box = scripted.MessageBoxes()[i].request;
            EXPECT_EQ(box.caption, u"") << row.name;
            // The first four are the refusals from the on-screen keypad, which carry a warning
            // icon. The three for the real keyboard have none.
            EXPECT_EQ(box.type, i < 4 ? MB_OK | MB_ICONWARNING : MB_OK) << row.name << " " << i;
        }
    }
}

// Goes through all fields with the back and clear keys. Each key works on the field that was
// chosen last, which activeField tracks: 2 is the typed account, 3 the common list, 4 the amount,
// 5 the verify code and 6 the PIN.
TEST_F(TransferInput, BackAndClearWorkOnTheActiveField) {
    auto dialog = Open(kRows[0], {"12345690000001$a"}, {"70012345690000001$x"});
    host.OnShow(194, [&](Window& window) {
        TransferInputDialog& d = *dialog;
        Press(window, d, "123");
        window.Click(kBack);
        window.Click(kAmountDisplay);
        Press(window, d, "45");
        window.Click(kPinDisplay);
        Press(window, d, "987");
        window.Click(kBack);
        window.Click(kVerifyCodeEdit);
        Press(window, d, "12");
        window.Click(kBack);
        // The clicks above are only handled once the script has returned, so their effect is
        // checked in a queued step.
        window.After(0ms, [&](Window& w) {
            // The fields store tokens instead of digits, and Digits turns them back with the
            // layout of this dialog's keypad. Typing 123 and going back once leaves 12.
            EXPECT_EQ(d.typedAccountTokens.Digits(d.keypad), "12");
            EXPECT_EQ(d.accountTokens, d.typedAccountTokens.tokens);
            EXPECT_EQ(d.amountTokens.Digits(d.keypad), "45");
            EXPECT_EQ(d.pinTokens.Digits(d.keypad), "98");
            EXPECT_EQ(d.pinTokens.mask, u"**");
            EXPECT_EQ(w.Text(kPinCountLabel), u"2");
            EXPECT_EQ(w.Text(kVerifyCodeEdit), u"1");
            EXPECT_EQ(d.activeField, 5);
            // The code is still the active field at this point, so this empties only the code.
            w.Click(kClear);
            w.Click(kPinDisplay);
            w.Focus(kAgreedCombo);  // the field stays the PIN
            w.Click(kClear);
            w.Click(kAmountDisplay);
            w.Click(kClear);
            // Takes an account from the list in place of the typed one. The typed digits are
            // dropped, as the check on typedAccountTokens below shows.
            w.Choose(kCommonCombo, 1);
            // Moves away and back again, so that the common list becomes the active field by
            // focus. The clear in the next step then applies to it.
            w.Focus(kVerifyCodeEdit);
            w.Focus(kCommonCombo);
            // A second queued step, since the inputs just made are also handled only after this
            // one returns.
            w.After(0ms, [&](Window& after) {
                EXPECT_EQ(after.Text(kVerifyCodeEdit), u"");
                EXPECT_EQ(d.pinTokens.Count(), 0);
                EXPECT_EQ(after.Text(kPinCountLabel), u"0");
                EXPECT_EQ(d.amountTokens.Count(), 0);
                EXPECT_EQ(d.transfereeSource, 3);
                EXPECT_EQ(d.activeField, 3);
                EXPECT_FALSE(d.accountTokens.empty());
                EXPECT_EQ(d.typedAccountTokens.Count(), 0) << "the list choice dropped it";
                after.Click(kClear);  // the common choice is forgotten
                after.After(0ms, [&](Window& cleared) {
                    EXPECT_EQ(cleared.Selection(kCommonCombo), 0);
                    EXPECT_TRUE(d.accountTokens.empty());
                    cleared.Click(IDCANCEL);
                });
            });
        });
    });
    EXPECT_EQ(dialog->DoModal(), 2);
}

// One press of the confirm button per case; the dialog then ends with MAIN MENU (2) unless the
// press went through.
TEST_F(TransferInput, TheConfirmPipeline) {
    // Describes one press: what is typed, what the form says about reader and limit, and what must
    // be found afterwards. The three flags tell which fields the refusal empties; fields not
    // flagged must keep their input.
    struct Case {
        // The defaults fit a refusal that leaves all fields as they are and the dialog open, so a
        // case names only what differs from that.
        Case(const char* caseName, const Row& caseRow, Input typed, std::string reader,
             std::string limit, std::vector<CString> shown, int ending = 2, int field = -1,
             bool pin = false, bool account = false, bool amount = false, std::string pinKept = {})
            : name(caseName),
              row(caseRow),
              input(std::move(typed)),
              readerType(std::move(reader)),
              nagLimit(std::move(limit)),
              boxes(std::move(shown)),
              result(ending),
              activeField(field),
              pinCleared(pin),
              accountCleared(account),
              amountCleared(amount),
              pinMidRun(std::move(pinKept)) {}

        const char* name;
        const Row& row;
        Input input;
        std::string readerType;
        std::string nagLimit;
        std::vector<CString> boxes;  // in order
        int result;
        int activeField;  // -1: not checked
        bool pinCleared;
        bool accountCleared;
        bool amountCleared;
        std::string pinMidRun;  // the form's PIN right after the press; empty: not checked
    };
    // References into kRows: the 14-digit dialog 194 and the 8-digit dialog 197, the two account
    // lengths that the pipeline has to tell apart.
    const Row& passbook = kRows[0];
    const Row& giro = kRows[3];
    // Missing input leaves the active field at 5, where Fill stopped, while wrong input moves to
    // the field at fault. The 14-digit account is checked in two halves: 1234560 fails in the
    // first and 0000002 in the second, where 1234569 and 0000001 pass. An amount equal to the
    // limit is allowed. A limit of 0, "null", nothing or a negative number limits nothing. The
    // message pads the limit to five digits, so 500 appears as 00500. The ten-digit cases need
    // arithmetic wider than 32 bits, as 9999999999 doesn't fit.
    const std::vector<Case> cases = {
        {"no PIN",
         passbook,
         {"12345690000001", "1000", ""},
         "1",
         "30000",
         {u"請輸入晶片卡密碼"},
         2,
         5},
        {"reader type 3 asks for the PIN",
         passbook,
         {"12345690000001", "1000", ""},
         "3",
         "30000",
         {u"請輸入晶片卡密碼"}},
        {"short PIN",
         passbook,
         {"12345690000001", "1000", "12345"},
         "1",
         "30000",
         {u"請輸入6至12位晶片卡密碼"},
         2,
         6,
         true},
        {"reader takes the PIN", passbook, {"12345690000001", "1000", ""}, "2", "30000", {}, 0},
        {"no account",
         passbook,
         {"", "1000"},
         "1",
         "30000",
         {u"請輸入轉入帳號"},
         2,
         5,
         false,
         false,
         false,
         kPin},
        {"13 digits",
         passbook,
         {"1234569000000"},
         "1",
         "30000",
         {u"請輸入14位轉入帳號"},
         2,
         2,
         false,
         true,
         false,
         kPin},
        {"check digit",
         passbook,
         {"12345600000001"},
         "1",
         "30000",
         {kAccountError},
         2,
         2,
         true,
         true,
         false,
         kPin},
        {"second half's check digit",
         passbook,
         {"12345690000002"},
         "1",
         "30000",
         {kAccountError},
         2,
         2,
         true,
         true},
        {"no amount", passbook, {"12345690000001", ""}, "1", "30000", {u"請輸入轉帳金額"}, 2, 5},
        {"over the limit",
         passbook,
         {"12345690000001", "5000"},
         "1",
         "3000",
         {u"轉帳金額不可超過 03000, 請重新輸入"},
         2,
         4,
         false,
         false,
         true},
        {"equal to the limit", passbook, {"12345690000001", "3000"}, "1", "3000", {}, 0},
        {"limit 0", passbook, {"12345690000001", "5000"}, "1", "0", {}, 0},
        {"empty limit", passbook, {"12345690000001", "5000"}, "1", "", {}, 0},
        {"limit null", passbook, {"12345690000001", "5000"}, "1", "null", {}, 0},
        {"negative limit", passbook, {"12345690000001", "5000"}, "1", "-5", {}, 0},
        {"ten-digit amount at a ten-digit limit",
         passbook,
         {"12345690000001", "9999999999"},
         "1",
         "9999999999",
         {},
         0},
        {"ten-digit amount over a limit past 32 bits",
         passbook,
         {"12345690000001", "9999999999"},
         "1",
         "3000000000",
         {u"轉帳金額不可超過 3000000000, 請重新輸入"},
         2,
         4,
         false,
         false,
         true},
        {"no code",
         passbook,
         {"12345690000001", "1000", kPin, ""},
         "1",
         "30000",
         {u"請輸入交易驗證碼"},
         2,
         5},
        {"five-digit code",
         passbook,
         {"12345690000001", "1000", kPin, "12345"},
         "1",
         "30000",
         {u"交易驗證碼錯誤，請重新輸入"},
         2,
         5},
        {"giro: 7 digits",
         giro,
         {"1234567"},
         "1",
         "30000",
         {u"請輸入8位轉入帳號"},
         2,
         2,
         false,
         true},
        {"giro: check digit", giro, {"12345670"}, "1", "30000", {kAccountError}, 2, 2, true, true},
        {"giro: 8 digits", giro, {"12345678"}, "1", "30000", {}, 0},
        {"giro: reader takes the PIN", giro, {"12345678", "1000", ""}, "2", "30000", {}, 0},
        {"giro: over the limit",
         giro,
         {"12345678", "600"},
         "1",
         "500",
         {u"轉帳金額不可超過 00500, 請重新輸入"},
         2,
         4,
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        Reconnect();
        form.readerType = c.readerType;
        form.NAGSELFAMT = c.nagLimit;
        // Emptied so that a PIN from a case that went through can't be taken for one written by
        // this run.
        form.PIN.clear();
        auto dialog = Open(c.row);
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        std::string pinMidRun;
        bool pinShown = true;
        scripted.OnShow(c.row.templateId, [&](Window& window) {
            // Read as the dialog opens, before any input, because the reader type alone decides
            // whether the PIN field is there.
            pinShown = window.IsVisible(kPinDisplay) && window.IsVisible(kPinLabel);
            Fill(window, *dialog, c.input);
            window.Click(kConfirm);
            // Runs after the press and its boxes have been handled, while a refused dialog is
            // still open. The cancel at the end gives those cases their result of 2.
            window.After(0ms, [&](Window& pressed) {
                pinMidRun = form.PIN;
                const TransferInputDialog& d = *dialog;
                if (c.activeField >= 0) {
                    EXPECT_EQ(d.activeField, c.activeField) << c.name;
                }
                // A field is empty either because the refusal cleared it or because nothing was
                // typed. Any other empty field means that input was lost.
                EXPECT_EQ(d.pinTokens.IsEmpty(), c.pinCleared || c.input.pin.empty()) << c.name;
                EXPECT_EQ(d.typedAccountTokens.IsEmpty(),
                          c.accountCleared || c.input.account.empty())
                    << c.name;
                EXPECT_EQ(d.amountTokens.IsEmpty(), c.amountCleared || c.input.amount.empty())
                    << c.name;
                if (c.pinCleared) {
                    EXPECT_EQ(pressed.Text(kPinCountLabel), u"0") << c.name;
                }
                pressed.Click(IDCANCEL);
            });
        });
        EXPECT_EQ(dialog->DoModal(), c.result) << c.name;
        EXPECT_EQ(Texts(scripted.MessageBoxes()), c.boxes) << c.name;
        // With reader type 2 the PIN is entered on the reader, so the field and its label are
        // hidden.
        EXPECT_EQ(pinShown, c.readerType != "2") << c.name;
        if (c.result == 0) {
            // A PIN entered on the reader never reaches the form, which stays empty even though
            // the transfer is accepted.
            EXPECT_EQ(form.PIN, c.readerType == "2" ? "" : kPin) << c.name;
            EXPECT_EQ(form.transAmount, c.input.amount) << c.name;
        } else {
            EXPECT_EQ(form.PIN, "") << c.name << ": emptied when the dialog ends";
            // The PIN goes into the form before the account is checked. It is therefore there
            // right after a refused account and is removed only when the dialog ends.
            if (!c.pinMidRun.empty()) {
                EXPECT_EQ(pinMidRun, c.pinMidRun) << c.name << ": kept while open";
            }
        }
        for (const platform::ShownMessageBox& box : scripted.MessageBoxes()) {
            EXPECT_EQ(box.request.caption, u"") << c.name;
            EXPECT_EQ(box.request.type, MB_OK | MB_ICONWARNING) << c.name;
        }
    }
}

// The outcomes of the PIN check on the card, through the reader layer on the fake.
TEST_F(TransferInput, PinCheckOutcomes) {
    // inject changes how the fake answers before the dialog opens. Only a wrong PIN keeps the
    // dialog open, so every outcome here ends it without a message box.
    struct Case {
        const char* name;
        std::function<void(FakePcsc&)> inject;
        int result;
        std::vector<CString> boxes;
    };
    // Status words come back as the result unchanged, such as 0x6983. An answer of one byte is too
    // short to hold a status word and gives 8900 instead. For the vanished reader the removal is
    // hooked to the next Connect call, which falls in the dialog's run because the session was
    // opened before inject.
    const Case cases[] = {
        {"9000", [](FakePcsc&) {}, 0, {}},
        {"6620", [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("6620")); }, 0x6620, {}},
        {"another status word",
         [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("6983")); },
         0x6983,
         {}},
        {"a short answer",
         [](FakePcsc& f) { f.AnswerNext(HexBytes("0020"), HexBytes("90")); },
         8900,
         {}},
        {"the reader vanishes",
         [](FakePcsc& f) {
             f.BeforeNext(FakePcsc::Call::Connect, [&f] { f.RemoveReader(kReader); });
         },
         platform::pcsc::kInvalidHandle,
         {}},
    };
    for (const Case& c : cases) {
        // A stack for each case, so that an injected answer or a removed reader can't carry over
        // into the next one.
        FakeCardStack stack(PostalCardWithPin(kPin));
        IfdContext session;
        ASSERT_EQ(IFD_ConnectCard(session, kReaderName), 0);
        c.inject(stack.fake);
        form.PIN.clear();
        auto dialog = Open(kRows[0]);
        // Replaces the fixture's session that Open has set, as that one belongs to a different
        // fake.
        dialog->ifd = &session;
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        scripted.OnShow(194, [&](Window& window) {
            Fill(window, *dialog, {"12345690000001"});
            window.Click(kConfirm);
        });
        EXPECT_EQ(dialog->DoModal(), c.result) << c.name;
        EXPECT_EQ(Texts(scripted.MessageBoxes()), c.boxes) << c.name;
        EXPECT_EQ(form.PIN, c.result == 0 ? kPin : "") << c.name;
        // The card has to be released on failures as well, not only after an accepted PIN.
        EXPECT_EQ(stack.fake.OpenCards(), 0u) << c.name;
    }
}

TEST_F(TransferInput, AWrongPinIsTypedAgainAndVerifiedAgain) {
    auto dialog = Open(kRows[0]);
    host.OnShow(194, [&](Window& window) {
        Fill(window, *dialog, {"12345690000001", "1000", "000000"});
        window.Click(kConfirm);
        window.After(0ms, [&](Window& refused) {
            // The refusal empties the PIN and makes it the active field, so the new one can be
            // typed without a click. Account, amount and code are still there, and a second
            // confirm is all that is needed.
            EXPECT_EQ(dialog->activeField, 6);
            EXPECT_EQ(refused.Text(kPinCountLabel), u"0");
            Press(refused, *dialog, kPin);
            refused.Click(kConfirm);
        });
    });
    EXPECT_EQ(dialog->DoModal(), 0);
    EXPECT_EQ(Texts(host.MessageBoxes()),
              std::vector<CString>{
                  u"　　　 密碼錯誤，請重新輸入！\n〈金融卡密碼若連續錯誤三次將被鎖卡〉"});
    // Each confirm sends its own VERIFY; the refused PIN is not remembered in place of asking the
    // card.
    EXPECT_EQ(VerifyCommands(fake), 2);
    EXPECT_EQ(form.PIN, kPin);
}

TEST_F(TransferInput, ListsAndTheirChoices) {
    // Good entries mixed with ones that must be refused: one with a letter, one of 17 digits and
    // one without a name part. The common list has an entry of another bank and one without $.
    const std::vector<std::string> agreed = {
        "11111111$a", "22222222$b",          "33333333$c", "12345678$\xA6\x57",
        "1234567A$x", "12345678901234567$y", "12345678"};
    const std::vector<std::string> common = {"70087654321$z", "70012345678$w", "81212345678$v",
                                             "nodollar"};
    // item counts from the heading, so the first entry is 1, while listIndex starts at 0 with the
    // first entry. Item 4 therefore becomes listIndex 3.
    struct Case {
        const char* name;
        int combo;
        int item;
        bool refused;
        int listIndex;
        int source;
        int agreedBefore = 0;  // the agreed item chosen first, which a refusal keeps
    };
    // In the second case a refused common entry follows a valid agreed one. The earlier choice
    // stays in force with its index 3 and source 1, and the transfer still goes through.
    const Case cases[] = {
        {"fourth agreed entry", kAgreedCombo, 4, false, 3, 1},
        {"common entry of another bank after an agreed one", kCommonCombo, 3, true, 3, 1, 4},
        {"second common entry", kCommonCombo, 2, false, 1, 3},
        {"agreed entry with a letter", kAgreedCombo, 5, true, 0, 1},
        {"agreed entry of 17 digits", kAgreedCombo, 6, true, 0, 1},
        {"agreed entry without a blank", kAgreedCombo, 7, true, 0, 1},
        {"common entry of another bank", kCommonCombo, 3, true, 0, 3},
        {"common entry without $", kCommonCombo, 4, true, 0, 3},
    };
    for (const Case& c : cases) {
        Reconnect();
        auto dialog = Open(kRows[3], agreed, common);
        platform::HeadlessHost scripted;
        scripted.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        scripted.OnShow(197, [&](Window& window) {
            // An entry without $ is shown whole with two dashes in front, and is refused only when
            // it is chosen.
            EXPECT_EQ(window.Control(kCommonCombo).items.at(4),
                      CString(u"--nodollar") + CString(u' ', 76));
            // The $ becomes a blank and the name is converted from the two-byte text of the list.
            // The blanks behind it are part of the item's text.
            EXPECT_EQ(window.Control(kAgreedCombo).items.at(4),
                      CString(u"12345678 名") + CString(u' ', 70));
            if (c.agreedBefore > 0) {
                window.Choose(kAgreedCombo, c.agreedBefore);
            }
            window.Choose(c.combo, c.item);
            window.After(0ms, [&](Window& chosen) {
                // A refused entry puts its own list back to the heading.
                EXPECT_EQ(chosen.Selection(c.combo), c.refused ? 0 : c.item) << c.name;
                if (c.agreedBefore > 0) {
                    EXPECT_EQ(chosen.Selection(kAgreedCombo), c.agreedBefore) << c.name;
                }
                // The amount becomes the active field after a choice, even a refused one, so the
                // script can type it straight away.
                EXPECT_EQ(dialog->activeField, 4) << c.name;
                Press(chosen, *dialog, "1000");
                chosen.Click(kPinDisplay);
                Press(chosen, *dialog, kPin);
                chosen.Click(kVerifyCodeEdit);
                Press(chosen, *dialog, dialog->verifyCodeImage.VerifyCode.ToUtf8());
                chosen.Click(kConfirm);
                // Ends the dialog for the cases in which the confirm was refused.
                chosen.After(0ms, [](Window& w) { w.Click(IDCANCEL); });
            });
        });
        const INT_PTR result = dialog->DoModal();
        EXPECT_EQ(dialog->transfereeSource, c.source) << c.name;
        // Two boxes are expected when nothing valid was chosen before: one at the choice itself
        // and one at the confirm, which finds no account.
        if (c.refused && c.agreedBefore == 0) {
            EXPECT_EQ(result, 2) << c.name;
            EXPECT_EQ(Texts(scripted.MessageBoxes()),
                      (std::vector<CString>{kAccountError, u"請輸入轉入帳號"}))
                << c.name;
        } else {
            EXPECT_EQ(result, 0) << c.name;
            EXPECT_EQ(dialog->listIndex, c.listIndex) << c.name;
            EXPECT_EQ(Texts(scripted.MessageBoxes()),
                      c.refused ? std::vector<CString>{kAccountError} : std::vector<CString>{})
                << c.name;
        }
    }
}

TEST_F(TransferInput, EmptyAndSortedLists) {
    {
        auto dialog = Open(kRows[0]);
        host.OnShow(194, [](Window& window) {
            // Without entries a list shows a single line saying so, which is selected, and the
            // list is disabled so that the line can't be chosen as an account.
            EXPECT_EQ(window.Control(kAgreedCombo).items,
                      std::vector<CString>{CString(u"查無約定轉入帳號") + CString(u' ', 40)});
            EXPECT_EQ(window.Control(kCommonCombo).items,
                      std::vector<CString>{CString(u"查無設定常用帳號") + CString(u' ', 40)});
            EXPECT_FALSE(window.IsEnabled(kAgreedCombo));
            EXPECT_FALSE(window.IsEnabled(kCommonCombo));
            EXPECT_EQ(window.Selection(kAgreedCombo), 0);
            window.Click(IDCANCEL);
        });
        EXPECT_EQ(dialog->DoModal(), 2);
    }
    // The entries begin with characters that come before "=" in ASCII, yet the heading with its
    // equals signs must stay at index 0, because the code that reads a choice counts from there.
    auto donation =
        Open(kRows[4], {"-1234567$x", "12345678$y", "!2345678$z"}, {"nodollar", "70012345678$w"});
    platform::HeadlessHost scripted;
    scripted.OnShow(199, [](Window& window) {
        const std::vector<CString>& agreed = window.Control(kAgreedCombo).items;
        // Three entries and the heading. The assertion also protects the indexing below it.
        ASSERT_EQ(agreed.size(), 4u);
        EXPECT_EQ(agreed[0], CString(u"==請選擇約定轉入帳號==") + CString(u' ', 60));
        const std::vector<CString>& common = window.Control(kCommonCombo).items;
        ASSERT_EQ(common.size(), 3u);
        EXPECT_EQ(common[0], CString(u"==選擇常用帳號==") + CString(u' ', 60));
        EXPECT_EQ(common[1], CString(u"--nodollar") + CString(u' ', 76)) << "sorted before \"=\"";
        window.Click(IDCANCEL);
    });
    EXPECT_EQ(donation->DoModal(), 2);
}

TEST_F(TransferInput, ChoosingTheAccountDisplayDropsAListChoice) {
    auto dialog = Open(kRows[0], {"12345690000001$a"}, {"70012345690000001$b"});
    host.OnShow(194, [&](Window& window) {
        window.Choose(kAgreedCombo, 1);
        // A click on the account display means that the account is to be typed, so the choice just
        // made in the agreed list has to be given up.
        window.Click(kAccountDisplay);
        window.After(0ms, [&](Window& w) {
            EXPECT_EQ(w.Selection(kAgreedCombo), 0);
            EXPECT_EQ(w.Selection(kCommonCombo), 0);
            // Source 2 with no tokens is the same state as in a dialog where no account has been
            // entered yet.
            EXPECT_EQ(dialog->transfereeSource, 2);
            EXPECT_TRUE(dialog->accountTokens.empty());
            EXPECT_EQ(dialog->activeField, 2);
            w.Click(IDCANCEL);
        });
    });
    EXPECT_EQ(dialog->DoModal(), 2);
}

TEST_F(TransferInput, RemarksAreEditedThroughTheRemarkEditor) {
    auto dialog = Open(kRows[0]);
    std::vector<CString> captions;
    std::optional<Window> main;
    host.OnShow(212, [&](Window& memo) {
        // One script serves both remark editors. The number of captions collected so far tells
        // which one is open.
        captions.push_back(memo.Window().caption);
        if (captions.size() == 2) {
            memo.Click(IDCANCEL);  // the second remark is left as it was
            // Queued on the main window, because the cancel has to reach the dialog after the
            // editor has closed.
            main->After(0ms, [](Window& w) { w.Click(IDCANCEL); });
            return;
        }
        memo.Type(1076, u"午餐");
        memo.After(0ms, [&](Window& typed) {
            typed.Click(IDOK);
            main->After(0ms, [&](Window& w) {
                EXPECT_EQ(w.Text(kRemarkSelfEdit), u"午餐");
                // No input field is active after a remark, so keypad digits don't go into
                // whichever field was used before.
                EXPECT_EQ(dialog->activeField, 0);
                w.Click(kRemarkOtherEdit);
            });
        });
    });
    host.OnShow(194, [&](Window& window) {
        main = window;
        window.Click(kRemarkSelfEdit);
    });
    EXPECT_EQ(dialog->DoModal(), 2);
    EXPECT_EQ(captions, (std::vector<CString>{u"請輸入附言(給自己) Remarks To Yourself",
                                              u"請輸入附言(給對方) Remarks To Other Party"}));
    // Two bytes per character, as for the other remark; the edit control shows the same text in
    // Unicode.
    EXPECT_EQ(form.RemarksToYourself, "\xA4\xC8\xC0\x5C");
    EXPECT_EQ(form.RemarksToOtherParty, "");
}

TEST_F(TransferInput, ThePassbookToGiroRemarkTakesAnyTextInItsDigitsOnlyEdit) {
    auto dialog = Open(kRows[1]);
    std::optional<Window> main;
    host.OnShow(212, [&](Window& memo) {
        // Not a digit, so it would not get into a digits-only edit as typed input. It comes from
        // the editor and has to reach both the control and the form.
        memo.Type(1076, u"午餐");
        memo.After(0ms, [&](Window& typed) {
            typed.Click(IDOK);
            main->After(0ms, [](Window& w) {
                EXPECT_EQ(w.Text(kRemarkSelfEdit), u"午餐");
                w.Click(IDCANCEL);
            });
        });
    });
    host.OnShow(195, [&](Window& window) {
        main = window;
        window.Click(kRemarkSelfEdit);
    });
    EXPECT_EQ(dialog->DoModal(), 2);
    EXPECT_EQ(form.RemarksToYourself, "\xA4\xC8\xC0\x5C");
}

TEST_F(TransferInput, HowEachDialogOpens) {
    struct Case {
        const Row& row;
        std::string issuerAccount;
        const char16_t* source;
        bool help;
        bool displayOption;
    };
    // Shows how the source account is formatted. In 194 and 199 a 16-digit account with leading
    // zeros loses two of them, so 0000012345678901 becomes 00012345678901, while one without
    // leading zeros stays whole. Shorter accounts are filled up to 14 digits, as 123456789012
    // becomes 00123456789012. Dialog 195 fills up as well but keeps all 16 digits. Dialogs 196 and
    // 197 show the form's DADAAccount, whatever the issuer account is.
    const Case cases[] = {
        {kRows[0], "0000012345678901", u"700/00012345678901", true, true},
        {kRows[0], "123456789012", u"700/00123456789012", true, true},
        {kRows[0], "1234567890123456", u"700/1234567890123456", true, true},
        {kRows[1], "1234567890123", u"700/01234567890123", true, true},
        {kRows[1], "0000012345678901", u"700/0000012345678901", true, true},
        {kRows[2], "0000012345678901", u"700/87654321", false, true},
        {kRows[3], "0000012345678901", u"700/87654321", false, false},
        {kRows[4], "0000123456789012", u"700/00123456789012", false, false},
    };
    for (const Case& c : cases) {
        // Set before Open, so that the dialog is given the form with this account already in it.
        form.IssuerAccount = c.issuerAccount;
        auto dialog = Open(c.row);
        platform::HeadlessHost scripted;
        scripted.OnShow(c.row.templateId, [&](Window& window) {
            const int width = dialog->variant.accountDigits;
            EXPECT_EQ(window.Text(kFromAccountEdit), c.source) << c.row.name;
            EXPECT_EQ(window.Control(kFromAccountEdit).colours.textBackground, RGB(255, 255, 255));
            EXPECT_EQ(window.Control(kVerifyCodeEdit).colours.textBackground, RGB(255, 255, 255));
            EXPECT_EQ(window.Control(kPinCountLabel).colours.text, RGB(255, 0, 0));
            EXPECT_EQ(window.Control(kPinCountLabel).colours.textBackground, RGB(234, 235, 235));
            EXPECT_EQ(window.Text(kPinCountLabel), u"0");
            // The display starts with one blank for each digit the account can have, and its image
            // is 20 pixels wide per digit: 280 for 14 digits and 160 for 8.
            EXPECT_EQ(dialog->accountDisplay.ShownText, CString(u' ', width)) << c.row.name;
            EXPECT_EQ(dialog->verifyCodeImage.VerifyCode.GetLength(), 6);
            EXPECT_EQ(window.Control(kAccountDisplay).image.Width(), width * 20) << c.row.name;
            for (int k = 0; k < CVKB::kPositions; ++k) {
                // What a key shows must be what the keypad table says, because the scripts and the
                // dialog both translate keys through that table.
                EXPECT_EQ(dialog->keys[std::size_t(k)].Caption,
                          CString(char16_t(dialog->keypad.shown[std::size_t(k)]), 1));
            }
            // Only 194 and 195 have a help text, and the two differ after the first line.
            if (c.help) {
                EXPECT_EQ(window.Control(kHelpText).colours.text, RGB(255, 0, 0));
                EXPECT_EQ(window.Control(kHelpText).colours.background, RGB(234, 235, 235));
                EXPECT_EQ(window.Text(kHelpText).Left(6),
                          c.row.templateId == 194 ? u"說明：\n1." : u"說明：\n「附");
            }
            if (c.displayOption) {
                const std::vector<CString>& items = window.Control(kDisplayOptionCombo).items;
                ASSERT_EQ(items.size(), 2u);
                // The number of blanks behind the text differs between the templates: 60 in 196
                // and 62 in the others.
                EXPECT_EQ(items[0],
                          CString(u"轉出戶名") + CString(u' ', c.row.templateId == 196 ? 60 : 62));
                EXPECT_EQ(items[1], CString(u"轉出帳號末5碼") + CString(u' ', 60));
            }
            window.Click(IDCANCEL);
        });
        EXPECT_EQ(dialog->DoModal(), 2) << c.row.name;
    }
}

TEST_F(TransferInput, AKeypadThatCannotBeDrawnEndsWith99) {
    // Covers both moments at which random numbers can fail: already while the dialog is being
    // created, and only once DoModal runs.
    for (const bool failFromTheStart : {true, false}) {
        std::unique_ptr<TransferInputDialog> dialog;
        // Declared inside the loop, so the failing source is gone again before the next pass
        // creates its dialog.
        std::optional<crypto::ScopedRandomSource> failing;
        const auto fail = [](std::span<unsigned char>) { return false; };
        if (failFromTheStart) {
            failing.emplace(fail);
            dialog = Open(kRows[0]);
        } else {
            dialog = Open(kRows[4]);
            failing.emplace(fail);
        }
        platform::HeadlessHost scripted;
        // No script is registered, since the dialog has to end by itself without any input.
        EXPECT_EQ(dialog->DoModal(), 99) << failFromTheStart;
    }
}

TEST_F(TransferInput, NoCardSessionEndsWith2) {
    for (const Row& row : kRows) {
        auto dialog = Open(row);
        // Takes away the session that Open has set. A confirm with complete and valid input must
        // then end with 2 and show no message, the same result as a cancel.
        dialog->ifd = nullptr;
        platform::HeadlessHost scripted;
        scripted.OnShow(row.templateId, [&](Window& window) {
            Fill(window, *dialog, {row.account});
            window.Click(kConfirm);
        });
        EXPECT_EQ(dialog->DoModal(), 2) << row.name;
        EXPECT_TRUE(scripted.MessageBoxes().empty()) << row.name;
    }
    // Compares the whole trace of all five runs, so any further line from another dialog or from
    // the reader layer would fail the test.
    EXPECT_EQ(trace.Text(), "call BtnConfirm In CTransFPOST2DADATransfer\n")
        << "only the passbook-to-giro dialog writes its line before the test";
}

}  // namespace
