// The service application commands through the dispatcher: the in-process fake of PC/SC with the
// postal demo card, the real dialogs on the headless host, scripted, and a virtual clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/DebugOutput.h"
#include "cardsim/FinancialCard.h"
#include "crypto/HexText.h"
#include "protocol/CommandDispatcher.h"
#include "session/ATMUtility.h"
#include "session/ResultCodes.h"
#include "support/ApplicationScript.h"
#include "support/CustomerClock.h"
#include "support/DevelopmentPeer.h"
#include "support/FakeCardStack.h"
#include "support/HexBytes.h"
#include "support/PlainRequests.h"
#include "support/QtTestApplication.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using namespace std::chrono_literals;
using Window = platform::ScriptedWindow;

using namespace application_script;

// The demo card's own PIN. The rows typed with it use reader type "1", so a refusal in them has to
// come from a scripted answer and not from a wrong PIN.
constexpr const char* kPin = "123456";
constexpr const char16_t* kMismatchBox = u"登入所使用的卡片與現行卡片不符，請插入正確的卡片。";

// The request of a row for the card in the fake's reader.
std::string FakeRequest(const Row& row, RequestValues values = {}) {
    // The reader name is set last and replaces whatever the caller put there. The values are a
    // copy, so the caller's set stays as it was and can be used again for the next row.
    values.readerName = FakeCardStack::kReaderName;
    return application_script::Request(row, values);
}

// A test scripts the dialogs on a fresh host, sends one request through Dispatch, then compares
// the reply, the templates shown and what is left in the state. One state serves all the rows of a
// loop, so anything a command leaves in the form is still there for the next row. The members are
// destroyed from the last to the first, which lets the state close its session while the fake, the
// card and the clock still exist.
class ApplicationCommands : public ::testing::Test {
protected:
    // The queue belongs to the current message loop and not to the fixture, so a stop left in it
    // by one test could end the dialogs of the next. This body runs before the members are
    // destroyed.
    ~ApplicationCommands() override { platform::MessageLoop::Current().Queue()->ClearStop(); }

    std::string Dispatch(const std::string& request) { return DispatchCommand(state, request); }

    // A host of its own for one command.
    platform::HeadlessHost& Fresh() {
        // The old host is gone before the new one is built, so two never exist together and no
        // script, template list or message box carries over from the last command. The returned
        // reference is valid until the next call.
        host.reset();
        return host.emplace();
    }

    // What the confirmation showed, and the form as the operation was about to get it.
    struct Seen {
        // Copies, not references: by the time the command has returned, ExpectClosed wants the
        // form's password to be empty, so it has to be caught while the confirmation is up.
        CString activity;
        CString label;
        std::string userDefine;
        std::string txCode;
        std::string tacId;
        std::string remark;
        std::string customerId;
    };

    // The password typed (with the PIN for reader type "1") and the confirmation pressed.
    void ConfirmAll(const Row& row, const std::string& pin = "") {
        // The row is captured by reference and must outlive the dispatch, which the table rows do.
        // The PIN is a parameter that ends with this call, before the dialog opens, so it is
        // copied into the script.
        host->OnShow(row.passwordTemplate, [&row, pin](Window& w) { TypePassword(w, row, pin); });
        host->OnShow(kConfirmTemplate, [this](Window& w) {
            // The form is read before the click, because the click lets the command go on to its
            // operation and clean up. If the confirmation is never shown, seen keeps the empty
            // values the test gave it and the comparisons fail.
            seen = {
                w.Text(kActivityLabel), w.Text(kAccountLabel), std::string(state.Form.UserDefine),
                state.Form.TXCode,      state.Form.TAC_ID,     state.Form.RemarksToYourself,
                state.Form.CustomerId};
            w.Click(kConfirmButton);
        });
    }

    void ExpectClosed(const std::string& name) {
        // Called after success, cancel, countdown and refusal alike: whichever way a command ends,
        // no card handle or context stays open, and neither the password nor the PIN stays in the
        // form.
        EXPECT_EQ(fake.OpenCards(), 0u) << name << ": the card is disconnected";
        EXPECT_EQ(fake.OpenContexts(), 0u) << name << ": the context is released";
        EXPECT_TRUE(state.Form.UserDefine.empty()) << name;
        EXPECT_TRUE(state.Form.PIN.empty()) << name;
    }

    FakeCardStack stack;
    FakePcsc& fake = stack.fake;
    cardsim::FinancialCard& card = stack.card;
    CustomerClock clock;
    // Declared after the clock it refers to, so it is gone before that clock is. Dialog countdowns
    // run on virtual time and cost the test no real waiting.
    platform::ScopedClock useClock{clock};
    // Optional, so that each command in a loop can have its own host. It is empty until Fresh is
    // called, and a script must not be set before that.
    std::optional<platform::HeadlessHost> host;
    platform::DebugCapture trace;
    Seen seen;
    CATMUtility state;  // last: it closes its session through the fake
};

TEST_F(ApplicationCommands, ConfirmedTheOperationGetsThePasswordAndTheSwappedCodes) {
    for (const Row& row : kRows) {
        platform::HeadlessHost& scripted = Fresh();
        // A value from before the command, set again for each row: rows marked resets must blank
        // it before the confirmation, the others must still hold it there.
        state.Form.RemarksToYourself = "earlier";
        seen = {};
        ConfirmAll(row);
        // What is searched for the password below, and printed on failure, is then the trace of
        // this row alone.
        trace.Clear();
        const std::string reply = Dispatch(FakeRequest(row));
        // Only the start is compared, for example "OlmarAppCert||0||", because a successful reply
        // may carry data after the second separator.
        EXPECT_THAT(reply, StartsWith(std::string(row.command) + "||0||")) << trace.Text();
        // The order counts: the password dialog comes first and template 207, the confirmation,
        // second. A repeated or extra dialog would fail here too.
        EXPECT_EQ(scripted.ShownTemplates(), (std::vector<int>{row.passwordTemplate, 207}))
            << row.command;
        EXPECT_TRUE(scripted.MessageBoxes().empty()) << row.command;
        EXPECT_EQ(seen.activity, u"行動裝置") << row.command;
        EXPECT_EQ(seen.label, row.label) << row.command;
        EXPECT_EQ(seen.userDefine, row.password) << row.command;
        // This code and the next are the same for all rows, so they stand here and not in the
        // table. They are the form's values as the confirmation saw them, before the operation
        // ran.
        EXPECT_EQ(seen.txCode, "2567") << row.command;
        EXPECT_EQ(seen.tacId, "P611A1") << row.command;
        EXPECT_EQ(seen.remark, row.resets ? "" : "earlier") << row.command;
        if (row.bonding) {
            EXPECT_EQ(seen.customerId, "A123456789") << "the identity number, value 7";
        }
        ExpectClosed(row.command);
        // The password was in the form, as seen.userDefine has just shown, so its absence from the
        // trace means that it was not written out.
        EXPECT_THAT(trace.Text(), Not(HasSubstr(row.password))) << row.command;
    }
}

// Runs every row against every ending. Success is left to the test above; here the command must
// stop at the dialog that ended it and hand that dialog's result back unchanged.
TEST_F(ApplicationCommands, EachDialogsEndingIsTheCommandsResult) {
    struct Ending {
        const char* name;
        std::string readerType;
        // Takes the row because the password template and the text to type differ from command to
        // command.
        std::function<void(const Row&)> arrange;
        // Compared in decimal: the refused PIN's 0x6620 appears in the reply as 26144.
        std::int32_t result;
        std::vector<int> shown;  // after the password dialog
    };
    // Makes an arrange function that gets past the password dialog and leaves the ending of the
    // confirmation to act. The action is copied, since the reference would not outlive this call,
    // and host is looked up when the function runs, after Fresh has built it.
    const auto confirmWith = [this](const std::function<void(Window&)>& act) {
        return [this, act](const Row& row) {
            host->OnShow(row.passwordTemplate, [&row](Window& w) { TypePassword(w, row, ""); });
            host->OnShow(kConfirmTemplate, act);
        };
    };
    // A dialog with no script, or with one that does nothing, runs until its countdown expires.
    // This is how the two countdown endings are made.
    const Ending endings[] = {
        {"password main menu",
         "2",
         [this](const Row& row) {
             host->OnShow(row.passwordTemplate, [](Window& w) { w.Click(IDCANCEL); });
         },
         rc::kCancelled,
         {}},
        {"password countdown", "2", [](const Row&) {}, rc::kCountdownExpired, {}},
        {"PIN check refused",
         "1",
         [this](const Row& row) {
             // The next command that begins with 00 20, the PIN check, is answered 66 20. The PIN
             // typed is the right one, so the refusal comes from this answer. No confirmation may
             // follow it.
             fake.AnswerNext(HexBytes("0020"), HexBytes("6620"));
             host->OnShow(row.passwordTemplate, [&row](Window& w) { TypePassword(w, row, kPin); });
         },
         0x6620,
         {}},
        {"confirmation cancelled",
         "2",
         confirmWith([](Window& w) { w.Click(kConfirmCancel); }),
         rc::kCancelled,
         {207}},
        {"confirmation closed",
         "2",
         confirmWith([](Window& w) { w.Close(); }),
         rc::kCancelled,
         {207}},
        {"confirmation countdown", "2", confirmWith([](Window&) {}), rc::kCountdownExpired, {207}},
    };
    for (const Row& row : kRows) {
        for (const Ending& ending : endings) {
            const std::string name = std::string(row.command) + ", " + ending.name;
            platform::HeadlessHost& scripted = Fresh();
            // Must come after Fresh, since the scripts are set on the new host, and before the
            // dispatch, which shows the dialogs before it returns.
            ending.arrange(row);
            RequestValues values;
            values.readerType = ending.readerType;
            // The whole reply is compared: an ending other than success has nothing after the last
            // separator, as in "OlmarAppCert||8990||" for a cancel.
            EXPECT_EQ(Dispatch(FakeRequest(row, values)),
                      std::string(row.command) + "||" + std::to_string(ending.result) + "||")
                << name;
            // A cancelled confirmation gives the password template and then 207; an ending inside
            // the password dialog gives the password template alone.
            std::vector<int> shown{row.passwordTemplate};
            shown.insert(shown.end(), ending.shown.begin(), ending.shown.end());
            EXPECT_EQ(scripted.ShownTemplates(), shown) << name;
            EXPECT_TRUE(scripted.MessageBoxes().empty()) << name;
            ExpectClosed(name);
        }
    }
}

TEST_F(ApplicationCommands, AnotherCardIsRefusedUnderTheTitle) {
    for (const Row& row : kRows) {
        platform::HeadlessHost& scripted = Fresh();
        RequestValues values;
        // An account that the card in the reader does not hold. The rest of the request fits the
        // card, so the account alone causes the 9940.
        values.account = "0000076543210985";
        EXPECT_EQ(Dispatch(FakeRequest(row, values)), std::string(row.command) + "||9940||")
            << row.command;
        // Has to be an assertion that stops the test, since the next line takes the front of the
        // list, which is undefined for an empty one.
        ASSERT_EQ(scripted.MessageBoxes().size(), 1u) << row.command;
        const platform::ShownMessageBox& box = scripted.MessageBoxes().front();
        EXPECT_EQ(box.request.text, kMismatchBox);
        EXPECT_EQ(box.request.caption, row.title) << row.command;
        EXPECT_EQ(box.request.type, unsigned(MB_OK | MB_ICONWARNING));
        // The cards are compared before the customer is asked for anything, so no password is
        // typed for the wrong card.
        EXPECT_TRUE(scripted.ShownTemplates().empty()) << row.command;
        ExpectClosed(row.command);
    }
}

TEST_F(ApplicationCommands, ARequestWhoseIvDoesNotDecryptTouchesNoCard) {
    for (const Row& row : kRows) {
        platform::HeadlessHost& scripted = Fresh();
        RequestValues values;
        // The IV put through EncryptValue is not a form the command accepts in this field, so it
        // answers 9815 before it turns to the card.
        values.ivParameter = DevelopmentPeer().EncryptValue(kRequestIv, kRequestIv);
        // Both records are emptied, so that the checks below see what this command did and nothing
        // from the setup or an earlier row.
        fake.ClearCalls();
        card.ClearEvents();
        EXPECT_EQ(Dispatch(FakeRequest(row, values)), std::string(row.command) + "||9815||")
            << row.command;
        EXPECT_TRUE(scripted.MessageBoxes().empty()) << row.command;
        EXPECT_TRUE(scripted.ShownTemplates().empty()) << row.command;
        EXPECT_TRUE(card.Commands().empty()) << row.command;
        // The call list need not be empty. What is ruled out is opening a context or connecting to
        // a card.
        for (const FakePcsc::Call call : fake.CallKinds()) {
            EXPECT_NE(call, FakePcsc::Call::Connect) << row.command;
            EXPECT_NE(call, FakePcsc::Call::EstablishContext) << row.command;
        }
        ExpectClosed(row.command);
    }
}

// The text must reach the trace uncut, followed by its bytes in hex: 1,200 bytes and then 2,400
// digits. A trace that stopped at some shorter length would not match.
TEST_F(ApplicationCommands, TheCardLessCommandsTraceTheWholeConfirmationText) {
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += kActivity;  // 1,200 bytes
    }
    for (const Row& row : kRows) {
        // Nothing is scripted, so the password dialog runs out and no confirmation appears. The
        // text has to be traced all the same, and the reply is of no interest here.
        Fresh();
        RequestValues values;
        values.text = text;
        trace.Clear();
        Dispatch(FakeRequest(row, values));
        const bool traced = std::string(row.command).starts_with("CardLess");
        const std::string expected = "message title is :\n" + text + BytesToHex(text);
        // Works both ways: the text must be found for the names that begin with CardLess and must
        // not be found for the others, such as OlmarAppCert.
        EXPECT_EQ(trace.Text().find(expected) != std::string::npos, traced) << row.command;
        // Shows that the command did write to the trace, so that not finding the text above means
        // something.
        EXPECT_THAT(trace.Text(), HasSubstr(std::string("before call ") + row.command));
    }
}

TEST_F(ApplicationCommands, NoPasswordOrPinIsLeftForALaterDump) {
    const Row& olmar = kRows[0];
    RequestValues values;
    // Reader type "1" has the PIN typed as well as the password, so both secrets pass through the
    // form.
    values.readerType = "1";
    platform::HeadlessHost& scripted = Fresh();
    scripted.OnShow(olmar.passwordTemplate, [&olmar](Window& w) { TypePassword(w, olmar, kPin); });
    // The password is noted before the cancel. Without proof that it was in the form, finding the
    // field empty afterwards would prove nothing.
    scripted.OnShow(kConfirmTemplate, [this](Window& w) {
        seen.userDefine = std::string(state.Form.UserDefine);
        w.Click(kConfirmCancel);
    });
    EXPECT_EQ(Dispatch(FakeRequest(olmar, values)), "OlmarAppCert||8990||");
    EXPECT_EQ(seen.userDefine, olmar.password);
    ExpectClosed("after the confirmation");
    const plain_requests::Command& payment = plain_requests::CommandNamed("DadaPayment");
    // Drops the first command's trace, so the search below covers the payment alone. The payment
    // runs on the same state and would print whatever the first command had left in the form.
    trace.Clear();
    Dispatch(plain_requests::RequestOf(payment.word, payment.pieces));
    // Without the dump the check for the password would pass for want of any text, so the test
    // stops here if there is none.
    ASSERT_THAT(trace.Text(), HasSubstr("*******transactionForm*******")) << "the payment's dump";
    // The demo PIN's digits are inside the payment's own session id and check code; the dump
    // holds the password nowhere and an empty service field.
    EXPECT_THAT(trace.Text(), Not(HasSubstr(olmar.password)));
    EXPECT_THAT(trace.Text(), HasSubstr("\nUserDefine:\n"));
}

}  // namespace
