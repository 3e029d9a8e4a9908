// The transaction commands with clear values through the dispatcher, with the real engine on the
// in-process fake of PC/SC and the headless host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "cardsim/FinancialCard.h"
#include "commands/CommandHandlers.h"
#include "protocol/CommandDispatcher.h"
#include "session/ATMUtility.h"
#include "session/TextHelpers.h"
#include "support/DevelopmentPeer.h"
#include "support/FakeCardStack.h"
#include "support/FakePcsc.h"
#include "support/HexBytes.h"
#include "support/MessageBoxRecorder.h"
#include "support/PlainRequests.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using namespace plain_requests;

// Marker put into a field the command must not write. It has to be found there when the operation
// starts and again after the reply.
constexpr const char* kEarlier = "EARLIER";
constexpr const char* kUtf8Text = "\xE6\xB8\xAC\xE8\xA9\xA6";  // "測試"
// The PC/SC disposition that resets the card on disconnecting; ExpectClosed compares it with the
// mode of the last Disconnect.
constexpr std::uint32_t kResetCard = 1;

// Cuts a list of field names at the plus signs, since one request value can fill several fields:
// "A+B" gives "A" and "B". Empty text gives no names and a plus at the end adds none, because
// start has then reached the size; "A++B" does give an empty name in the middle.
std::vector<std::string> Split(const std::string& fields) {
    std::vector<std::string> names;
    for (std::size_t start = 0; start < fields.size();) {
        const std::size_t plus = fields.find('+', start);
        const std::size_t end = plus == std::string::npos ? fields.size() : plus;
        names.push_back(fields.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Looks a field up by name in the form's field table. An unknown name records a test failure and
// yields empty text, so a misspelt name cannot pass for an empty field.
std::string FieldOf(const transactionForm& form, std::string_view name) {
    for (const FormField& field : FormFields()) {
        if (field.name == name) {
            return std::string(FieldText(form, field));
        }
    }
    ADD_FAILURE() << "no field " << name;
    return {};
}

// Writes through the same table as FieldOf. An unknown name changes nothing and is reported only
// when FieldOf later asks for it.
void SetField(transactionForm& form, std::string_view name, std::string_view text) {
    for (const FormField& field : FormFields()) {
        if (field.name == name) {
            SetFieldText(form, field, text);
        }
    }
}

// One page with its own card stack: the postal card, with the PIN above, in the fake reader.
class Page {
public:
    Page() : stack_(Profile()) {}

    // Static because the constructor calls it to build stack_, before the page's other members
    // exist. The profile's PIN is replaced so that the card holds the one the tests search for in
    // the trace.
    static cardsim::CardProfile Profile() {
        cardsim::CardProfile profile = cardsim::PostalCard();
        profile.pin = kPin;
        return profile;
    }

    std::string Dispatch(const std::string& request) { return DispatchCommand(state, request); }

    // What a page does before a transaction: connect, read the issuer and its account, and
    // check the PIN where the command takes the checked one.
    void Prepare(bool checkPin, const std::string& pin = kPinBlock) {
        // A failed ASSERT leaves Prepare but not the test that called it, so the checks after it
        // still run and may fail as a consequence.
        ASSERT_EQ(Dispatch("ConnectReader"), "ConnectReader||0");
        ASSERT_EQ(Dispatch(std::string("ConnectCard||") + FakeCardStack::kReaderName),
                  "ConnectCard||0");
        ASSERT_EQ(Dispatch("IssuerId"), "IssuerId||0||70000010");
        ASSERT_EQ(Dispatch("IssuerAccount"), "IssuerAccount||0||0000012345678908");
        if (checkPin) {
            ASSERT_EQ(Dispatch("VerifyPIN||" + pin), "VerifyPIN||0");
        }
        // Drops the preparation's calls, so that later checks see the command under test alone.
        // The serial is read now because the coming write uses it up, and the expected TAC is
        // computed from it.
        fake().ClearCalls();
        serial = card().NextSerial();
    }

    // The customer pulls the card out and inserts it again when an operation asks for it.
    void ReinsertAtThePrompt() {
        // Window 191 is the prompt to insert the card again. The hooks are placed only once it is
        // shown, removal before insertion, so that status polls made earlier cannot use them up.
        host.OnShow(191, [this](platform::ScriptedWindow&) {
            fake().BeforeNext(FakePcsc::Call::GetStatusChange,
                              [this] { fake().RemoveCard(FakeCardStack::kReader); });
            fake().BeforeNext(FakePcsc::Call::GetStatusChange,
                              [this] { fake().InsertCard(FakeCardStack::kReader, card()); });
        });
    }

    // The record as the operation found it: taken at the command's first card call, or at its
    // closing when it made none.
    void TakeSnapshotAtTheOperation() {
        // Both hooks share this function, and whichever call comes first fills the snapshot; the
        // second finds it filled and leaves it. The Disconnect hook serves commands refused before
        // any exchange with the card, which would otherwise leave no snapshot to check.
        auto take = [this] {
            if (!snapshot) {
                snapshot = state.Form;
            }
        };
        fake().BeforeNext(FakePcsc::Call::Transmit, take);
        fake().BeforeNext(FakePcsc::Call::Disconnect, take);
    }

    // The record of the card's write as hexadecimal text; empty when none came.
    std::string WrittenRecord() const {
        for (const cardsim::Bytes& command : stack_.fake.Commands()) {
            const std::string hex = HexOf(command);
            // Only a command with this four-byte header counts as the write of the record, and the
            // first one found is returned.
            if (hex.starts_with("00E21080")) {
                // Four header bytes and the length byte take 10 hexadecimal digits, and the
                // closing byte takes 2 more. A command with 3 data bytes has 9 bytes or 18 digits,
                // so 6 digits are returned from position 10.
                return hex.substr(10, hex.size() - 12);
            }
        }
        return {};
    }

    // Looks for instruction byte 0x20, which is VERIFY in ISO 7816, among the commands the card
    // received. The size test keeps the index within short commands.
    bool VerifySent() const {
        for (const cardsim::Bytes& command : stack_.fake.Commands()) {
            if (command.size() > 1 && command[1] == 0x20) {
                return true;
            }
        }
        return false;
    }

    // The card was reset and released, and the context too, after the command.
    void ExpectClosed() const {
        EXPECT_EQ(stack_.fake.OpenCards(), 0u);
        EXPECT_EQ(stack_.fake.OpenContexts(), 0u);
        // The loop keeps the last Disconnect and whether a release followed it. Each Disconnect
        // sets the flag back, so a ReleaseContext made before the last one does not count: release
        // then disconnect ends false, disconnect then release ends true.
        std::optional<FakePcsc::Record> disconnect;
        bool releasedAfter = false;
        for (const FakePcsc::Record& call : stack_.fake.Calls()) {
            if (call.call == FakePcsc::Call::Disconnect) {
                disconnect = call;
                releasedAfter = false;
            } else if (call.call == FakePcsc::Call::ReleaseContext) {
                releasedAfter = true;
            }
        }
        // Must be an ASSERT, since the next check reads through the optional.
        ASSERT_TRUE(disconnect.has_value());
        EXPECT_EQ(disconnect->mode, kResetCard);
        EXPECT_TRUE(releasedAfter);
        EXPECT_TRUE(state.Form.PIN.empty()) << "the record forgets the PIN";
    }

    FakePcsc& fake() { return stack_.fake; }
    cardsim::FinancialCard& card() { return stack_.card; }

private:
    FakeCardStack stack_;

public:
    platform::HeadlessHost host;
    CATMUtility state;  // after the stack: it closes its session through the fake
    // Stays empty until the first hooked card call; tests assert that it has a value before
    // reading it.
    std::optional<transactionForm> snapshot;
    std::uint32_t serial = 0;
};

// Shares a virtual clock, a trace capture and a message box recorder among the tests, while the
// card, the host and the session belong to a Page that is made separately for each command or
// case.
class PlainCommands : public ::testing::Test {
protected:
    void ConfirmSummaries(Page& page) {
        // Window 190 is the summary of the transaction. Button 2 accepts it; the refusal test
        // below presses button 1.
        page.host.OnShow(190, [](platform::ScriptedWindow& window) { window.Click(2); });
    }

    // Every value in its fields, every fixed value written, the field not named kept, and the
    // PIN the command takes.
    static void ExpectFilled(const Command& command, const transactionForm& form) {
        for (const Piece& piece : command.pieces) {
            // A value that names several fields must have arrived in each of them.
            for (const std::string& field : Split(piece.fields)) {
                EXPECT_EQ(FieldOf(form, field), piece.value) << field;
            }
        }
        for (const auto& [field, value] : command.fixed) {
            EXPECT_EQ(FieldOf(form, field), value) << field;
        }
        EXPECT_EQ(FieldOf(form, command.untouched), kEarlier) << command.untouched;
        // Only commands that take the PIN checked before are held to this: their form must carry
        // the same block that Prepare sent with VerifyPIN.
        if (command.cachedPin) {
            EXPECT_EQ(form.PIN, kPinBlock);
        }
    }

    platform::VirtualClock clock;
    // Declared after the clock it refers to, so that it is destroyed first. Timed waits in the
    // dialogs then run on virtual time.
    platform::ScopedClock useClock{clock};
    platform::DebugCapture trace;
    MessageBoxRecorder boxes;
};

TEST_F(PlainCommands, EachCommandFillsTheRecordRunsItsOperationAndClosesTheCard) {
    for (const Command& command : kCommands) {
        SCOPED_TRACE(command.word);
        // A new page for each command, because a successful command closes the card and leaves its
        // values in the form.
        Page page;
        ConfirmSummaries(page);
        page.ReinsertAtThePrompt();
        page.Prepare(command.cachedPin);
        // Set after Prepare, so that only the command under test could still change the marker.
        SetField(page.state.Form, command.untouched, kEarlier);
        // Has to follow Prepare as well: its VerifyPIN and account reads make card calls that
        // would use up the hooks and record the form too early.
        page.TakeSnapshotAtTheOperation();
        const std::string reply = page.Dispatch(RequestOf(command.word, command.pieces));
        ASSERT_THAT(reply, StartsWith(command.word + "||" + std::to_string(command.result)))
            << trace.Text();
        ASSERT_TRUE(page.snapshot.has_value());
        ExpectFilled(command, *page.snapshot);
        const std::string record = page.WrittenRecord();
        EXPECT_EQ(record.size() / 2, command.recordBytes);
        if (!command.recordCode.empty()) {
            // The first four bytes of the record are its code in ASCII, so the digits 32353030
            // read "2500".
            const cardsim::Bytes bytes = HexBytes(record.substr(0, 8));
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), command.recordCode);
        }
        if (command.result == 0) {
            // Skips the word and the five characters "||0||": for "Inquiry" the sealed text begins
            // at 12. What stands before the next bars is the message; without further bars it is
            // the whole rest.
            const std::string sealed = reply.substr(command.word.size() + 5);
            const std::string message = sealed.substr(0, sealed.find("||"));
            const auto envelope = DevelopmentPeer().OpenEnvelope(message);
            ASSERT_TRUE(envelope.has_value());
            EXPECT_TRUE(envelope->macRight);
            // Both values are worked out again from the card: the serial is the one noted before
            // the write, and the TAC is computed over the very bytes that were written. A form
            // filled from another serial or record would differ.
            EXPECT_EQ(page.state.Form.SNUM, cardsim::FinancialCard::SerialText(page.serial));
            EXPECT_EQ(page.state.Form.TSAC,
                      HexOf(page.card().ComputeTac(page.serial, HexBytes(record))));
        }
        EXPECT_EQ(FieldOf(page.state.Form, command.untouched), kEarlier);
        page.ExpectClosed();
        // The command has closed the card, so a read without a new ConnectReader and ConnectCard
        // must not answer 0.
        EXPECT_THAT(page.Dispatch("IssuerId"), Not(StartsWith("IssuerId||0")))
            << "the page connects again";
    }
    // The capture belongs to the fixture and spans the whole loop, so one look covers the runs of
    // all commands.
    EXPECT_THAT(trace.Text(), Not(HasSubstr(kPin)));
}

TEST_F(PlainCommands, AFailedOrThrowingOperationStillClosesTheCard) {
    // RefusedWrite lets the card answer the write with a status word other than success; Throws
    // raises an exception inside the first exchange with the card.
    enum class Fault { RefusedWrite, Throws };
    for (const Command& command : kCommands) {
        for (const Fault fault : {Fault::RefusedWrite, Fault::Throws}) {
            SCOPED_TRACE(command.word + (fault == Fault::Throws ? " throwing" : " refused"));
            // A command that writes no record would never meet the refusal, so only the throwing
            // run applies to it.
            if (fault == Fault::RefusedWrite && command.recordBytes == 0) {
                continue;
            }
            Page page;
            ConfirmSummaries(page);
            page.ReinsertAtThePrompt();
            page.Prepare(command.cachedPin);
            if (fault == Fault::RefusedWrite) {
                // Answers the next command that begins 00 E2 with 69 85. The reply must then carry
                // 8900, not the card's own status word.
                page.fake().AnswerNext({0x00, 0xE2}, {0x69, 0x85});
            } else {
                // The exception starts below the transaction code, and the reply must turn it into
                // 99 with the card closed as usual.
                page.fake().BeforeNext(FakePcsc::Call::Transmit,
                                       [] { throw std::runtime_error("driver gone"); });
            }
            const std::string reply = page.Dispatch(RequestOf(command.word, command.pieces));
            EXPECT_THAT(reply, StartsWith(command.word + "||" +
                                          (fault == Fault::Throws ? "99||" : "8900||")));
            page.ExpectClosed();
        }
    }
    // Values the handler cannot take: its own failure, closed all the same.
    Page page;
    page.Prepare(false);
    std::string output = "earlier output";
    // Calls the handler directly with an empty list of values, so the return code and the output
    // can be seen without the dispatcher's formatting. A handler that fails must leave the
    // caller's text as it was.
    EXPECT_EQ(commands::TransOLMAR(page.state, {}, output), 99);
    EXPECT_EQ(output, "earlier output");
    page.ExpectClosed();
    EXPECT_THAT(trace.Text(), HasSubstr("Exception in TransOLMAR: "));
    EXPECT_THAT(trace.Text(), Not(HasSubstr(kPin)));
}

TEST_F(PlainCommands, ChoicesByTheValues) {
    // A row changes a few values of a command's standard request, and the outcome is read from the
    // form snapshot, the record code and the prompts shown. Rows that share a command differ in a
    // single choice, such as a TAC_ID of six characters giving "2590" where five or seven give
    // "2500".
    const struct {
        const char* name;
        const char* word;
        std::map<std::size_t, std::string> values;  // by request value number
        std::size_t count;                          // request values, when not the row's
        bool pinChecked;                            // a VerifyPIN before, else "VerifyPIN||null"
        std::int32_t result;
        std::string recordCode;  // empty: not checked; a transfer by id without a code has none
        Fields fields;           // as the operation found them
        bool prompted = false;   // the card's re-insert prompt was shown
    } cases[] = {
        {"TAC_ID of 5", "Inquiry", {{5, "P611A"}}, 0, true, 0, "2500", {{"TAC_ID", "P611A"}}},
        {"TAC_ID of 6", "Inquiry", {{5, "P611A1"}}, 0, true, 0, "2590", {{"TAC_ID", "P611A1"}}},
        {"TAC_ID of 7", "Inquiry", {{5, "P611A12"}}, 0, true, 0, "2500", {{"TAC_ID", "P611A12"}}},
        {"no PIN checked", "Inquiry", {}, 0, false, 0, "2500", {{"PIN", ""}}},
        {"null", "Transfer", {{6, "null"}}, 0, true, 0, "2521", {{"TAC_ID", ""}, {"TXCode", ""}}},
        {"NULL", "Transfer", {{6, "NULL"}}, 0, true, 0, std::string(4, '\0'), {{"TAC_ID", "NULL"}}},
        {"15 with P014A6",
         "DadaPayment",
         {{6, "P014A6"}, {12, "1234567890123"}, {13, "9"}, {14, "20240131"}},
         14,
         true,
         0,
         "2580",
         {{"PowerFeeNumber", "1234567890123"},
          {"PowerFeeCheckCode", "9"},
          {"TaxDueDate", "20240131"}}},
        {"15 with another code",
         "DadaPayment",
         {{12, "1234567890123"}, {13, "9"}, {14, "20240131"}},
         14,
         true,
         0,
         "2580",
         {{"PowerFeeNumber", ""}, {"PowerFeeCheckCode", ""}, {"TaxDueDate", ""}}},
        {"12 with P014A6",
         "DadaPayment",
         {{6, "P014A6"}},
         0,
         true,
         8600,
         "",
         {{"PowerFeeNumber", ""}, {"PowerFeeCheckCode", ""}, {"TaxDueDate", ""}}},
        {"14 values re-insert", "TransOLMAR", {}, 13, true, 8990, "", {}, true},
        {"15 values restart", "TransOLMAR", {}, 0, true, 0, "2580", {}},
        {"converted",
         "DadaAccount",
         {{8, kUtf8Text}},
         0,
         true,
         0,
         "2584",
         {{"UserDefine", Utf8ToBig5(kUtf8Text)}}},
        {"converted",
         "VisaRenewal",
         {{10, kUtf8Text}},
         0,
         true,
         0,
         "2581",
         {{"UserDefine", Utf8ToBig5(kUtf8Text)}}},
        {"as it arrived",
         "AccountSetting",
         {{10, kUtf8Text}},
         0,
         true,
         0,
         "2581",
         {{"UserDefine", kUtf8Text}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + ", " + c.name);
        const Command& command = CommandNamed(c.word);
        Pieces pieces = command.pieces;
        // Comes before the values are placed. A count of 0 keeps the standard length; another
        // count cuts the request or adds blank pieces for the values to fill. Without the added
        // pieces, at() below would throw for their numbers.
        pieces.resize(c.count != 0 ? c.count : pieces.size());
        for (const auto& [number, value] : c.values) {
            // The numbers in the table count from 1, the pieces from 0.
            pieces.at(number - 1).value = value;
        }
        Page page;
        ConfirmSummaries(page);
        page.Prepare(command.cachedPin && c.pinChecked);
        if (!c.pinChecked) {
            // A VerifyPIN with "null" answers 0 without a PIN. The calls are then cleared, so that
            // VerifySent judges the transaction command alone.
            ASSERT_EQ(page.Dispatch("VerifyPIN||null"), "VerifyPIN||0");
            page.fake().ClearCalls();
        }
        page.TakeSnapshotAtTheOperation();
        EXPECT_THAT(page.Dispatch(RequestOf(c.word, pieces)),
                    StartsWith(std::string(c.word) + "||" + std::to_string(c.result) + "||"));
        ASSERT_TRUE(page.snapshot.has_value());
        for (const auto& [field, value] : c.fields) {
            EXPECT_EQ(FieldOf(*page.snapshot, field), value) << field;
        }
        const std::string record = page.WrittenRecord();
        // In this table a record is written exactly when the result is 0; a refused or cancelled
        // command must leave the card unwritten.
        EXPECT_EQ(record.empty(), c.result != 0);
        if (!c.recordCode.empty()) {
            const cardsim::Bytes code = HexBytes(record.substr(0, 8));
            EXPECT_EQ(std::string(code.begin(), code.end()), c.recordCode);
        }
        if (!c.pinChecked) {
            EXPECT_FALSE(page.VerifySent());
        }
        const std::vector<int>& shown = page.host.ShownTemplates();
        // Counts the re-insert prompt: once for the shortened TransOLMAR request, never for the
        // other rows.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 191), c.prompted ? 1 : 0);
        page.ExpectClosed();
    }
}

TEST_F(PlainCommands, RefusalsStopsAndAPulledCard) {
    // Click1 presses button 1 of the window, Stop asks the message loop to end while the window is
    // open, and PullCard takes the card out before the command starts.
    enum class Act { Click1, Stop, PullCard };
    const struct {
        const char* name;
        const char* word;
        std::map<std::size_t, std::string> values;
        std::size_t count;
        int window;  // acted on when shown; 0: before the command
        Act act;
        // False for the stop at window 208, which ends the command with the card still connected.
        bool closes;
    } cases[] = {
        {"summary refused", "Transfer", {}, 0, 190, Act::Click1, true},
        {"summary stopped", "Transfer", {}, 0, 190, Act::Stop, true},
        {"bank-code summary stopped", "Transfer", {{6, "null"}}, 0, 190, Act::Stop, true},
        {"card prompt stopped", "TransOLMAR", {}, 13, 191, Act::Stop, true},
        {"confirmation stopped", "TransOLMAR", {{13, "1"}}, 0, 208, Act::Stop, false},
        {"card pulled out", "Inquiry", {}, 0, 0, Act::PullCard, true},
        {"card pulled out", "VisaActivate", {}, 0, 0, Act::PullCard, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + ", " + c.name);
        const Command& command = CommandNamed(c.word);
        Pieces pieces = command.pieces;
        pieces.resize(c.count != 0 ? c.count : pieces.size());
        for (const auto& [number, value] : c.values) {
            pieces.at(number - 1).value = value;
        }
        Page page;
        page.Prepare(command.cachedPin);
        if (c.act == Act::PullCard) {
            // Done after Prepare, so the session still believes in its connection and the command
            // itself meets the missing card.
            page.fake().RemoveCard(FakeCardStack::kReader);
        }
        page.host.OnShow(c.window, [&c](platform::ScriptedWindow& window) {
            if (c.act == Act::Click1) {
                window.Click(1);
            } else {
                platform::MessageLoop::Current().Queue()->RequestStop();
            }
        });
        const std::string reply = page.Dispatch(RequestOf(c.word, pieces));
        // A stop request stays on the queue after the command has ended. Left there, it could also
        // end the windows of the next case.
        platform::MessageLoop::Current().Queue()->ClearStop();
        if (c.act == Act::PullCard) {
            // PC/SC errors have the top bit set and so print as negative numbers when signed;
            // 0x80100069, a removed card, would read -2146434967. No box is shown for it.
            EXPECT_THAT(reply,
                        ::testing::MatchesRegex(std::string(c.word) + "\\|\\|-[0-9]+\\|\\|"));
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_TRUE(page.host.MessageBoxes().empty());
        } else {
            EXPECT_EQ(reply, std::string(c.word) + "||8990||");
            const std::vector<int>& shown = page.host.ShownTemplates();
            EXPECT_EQ(std::count(shown.begin(), shown.end(), c.window), 1);
        }
        EXPECT_TRUE(page.WrittenRecord().empty());
        if (c.closes) {
            page.ExpectClosed();
        } else {
            EXPECT_EQ(page.fake().OpenCards(), 1u) << "the card stays connected";
            // The open connection is still usable: the issuer is read without connecting again.
            EXPECT_EQ(page.Dispatch("IssuerId"), "IssuerId||0||70000010");
        }
    }
}

}  // namespace
