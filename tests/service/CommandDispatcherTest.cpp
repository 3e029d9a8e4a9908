/*
 * Sends request texts to DispatchCommand and checks the three things each one leaves: the reply
 * text, the recorded handler calls and the debug trace. A test may first give a handler a script
 * with its result, outputs, list, state or a throw, then dispatches, then reads what was recorded.
 * The recorder is one shared instance, so the fixture resets it when built, table loops reset it
 * again for a case, and scripts are set after that reset. Many requests are filled with v1, v2 and
 * so on, so a recorded value shows by its text which place in the request it came from.
 */
#include "protocol/CommandDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "base/DebugOutput.h"
#include "protocol/CommandTable.h"
#include "protocol/ReplyText.h"
#include "session/ATMUtility.h"
#include "support/RecordingHandlers.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using Values = std::vector<std::string>;

// "word||v1||v2||..." with pieces in all (the word counts); overrides replace value n.
std::string Request(const std::string& word, int pieces,
                    const std::map<int, std::string>& overrides = {}) {
    std::string request = word;
    // Counting starts at 1 because the word is piece 0: Request("Tax", 3, {{2, "x"}}) gives
    // "Tax||v1||x", and one piece gives the bare word. An override whose number is not below
    // pieces is silently ignored, and an empty one leaves "||||" in the text.
    for (int n = 1; n < pieces; ++n) {
        const auto it = overrides.find(n);
        request += "||" + (it != overrides.end() ? it->second : "v" + std::to_string(n));
    }
    return request;
}

// Both ends are included, so Numbered(1, 3) is v1, v2, v3, and a first above last gives an empty
// list. The "v" texts must stay the same as the fillers Request writes, or the expected values
// match nothing.
Values Numbered(int first, int last) {
    Values values;
    for (int n = first; n <= last; ++n) {
        values.push_back("v" + std::to_string(n));
    }
    return values;
}

// Lets an expected list be put together from runs and single values. The left side is taken by
// value, so a chain builds on its own copy and leaves the operands as they were.
Values operator+(Values a, const Values& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Dispatcher : public ::testing::Test {
protected:
    // The recorder outlives a single test, so what an earlier test recorded or scripted has to go
    // before this one starts.
    Dispatcher() { Recorder().Reset(); }

    static HandlerRecorder& Recorder() { return HandlerRecorder::Instance(); }
    // Gives a reference into the recorder, so assigning the script or one of its fields changes
    // what the next dispatch of that handler does.
    static HandlerScript& Script(const std::string& handler) { return Recorder().scripts[handler]; }

    std::string Dispatch(const std::string& request) { return DispatchCommand(state, request); }

    const std::vector<HandlerCall>& Calls() const { return Recorder().calls; }

    // One session state serves every dispatch of a test, so what one request writes is there for
    // the next. The tests of the sticky error text and of the fraud watch text depend on this.
    CATMUtility state;
    // Collects trace text for the whole test until Clear is called, so a test that compares the
    // exact text clears it between dispatches.
    platform::DebugCapture capture;
};

// Both lists give piece counts with the word included, so 1 means a request without values.
struct CountRule {
    std::string word;
    std::vector<int> accepted;
    std::vector<int> refused;
};

// Refused counts sit next to the accepted ones, where an off-by-one would show. TransOLMAR and
// TransMAC list no refused count above, while DadaPayment takes 12 and 15 but not the 13 and 14
// between them.
const CountRule kCountRules[] = {
    {"ConnectReader", {1}, {2}},
    {"DisConnectReader", {1}, {2}},
    {"ListReaders", {2}, {1, 3}},
    {"CheckCardInsert", {2}, {1, 3}},
    {"ReConnectCard", {3}, {2, 4}},
    {"ConnectCard", {2}, {1, 3}},
    {"DisConnectCard", {2}, {1, 3}},
    {"CheckCardInOut", {2}, {1, 3}},
    {"VerifyPIN", {2}, {1, 3}},
    {"ChangePassword", {2}, {1, 3}},
    {"IssuerId", {1}, {2}},
    {"IssuerAccount", {1}, {2}},
    {"CardAccounts", {1}, {2}},
    {"Inquiry", {7}, {6, 8}},
    {"DadaAccount", {9}, {8, 10}},
    {"TransOLMAR", {14, 15, 20}, {13}},
    {"TransMAC", {14, 16}, {13}},
    {"Transfer", {13}, {12, 14}},
    {"OlmarAppCert", {8}, {7, 9}},
    {"CardLess_Apply", {8}, {7, 9}},
    {"CardLess_Reset", {8}, {7, 9}},
    {"BondingDevice_Apply", {9}, {8, 10}},
    {"Transfer_V2", {10, 11}, {9, 12}},
    {"Tax", {13}, {12, 14}},
    {"DadaPayment", {12, 15}, {11, 13, 14, 16}},
    {"AccountSetting", {11}, {10, 12}},
    {"WideFee", {13}, {12, 14}},
    {"VisaRenewal", {11}, {10, 12}},
    {"PublicDonation", {10}, {9, 11}},
    {"CommACCT_Set", {5}, {4, 6}},
    {"CommACCT_Add", {4}, {3, 5}},
    {"TransferPhone", {9, 10}, {8, 11}},
    {"VisaActivate", {8}, {7, 9}},
    {"MimaHash", {2}, {1, 3}},
    {"FidoVerify", {8}, {7, 9}},
    {"FidoVerifyOB", {10}, {9, 11}},
    {"Transfer_V3", {10, 11}, {9, 12}},
    {"Transfer_V3_ACT", {3}, {2, 4}},
};

}  // namespace

TEST_F(Dispatcher, EveryCommandAcceptsItsPieceCountsAndRefusesOthers) {
    // A command added to the table without a row here fails at once. GetAPIVersion has no row
    // because it takes any further values, which its own test covers. The check compares sizes
    // only, so a wrong word in a row shows up in the loop below instead.
    ASSERT_EQ(CommandTable().size(), std::size(kCountRules) + 1);  // and GetAPIVersion
    for (const CountRule& rule : kCountRules) {
        for (const int pieces : rule.accepted) {
            Recorder().Reset();
            // Only the start is compared, since what follows the 0 differs from command to
            // command.
            EXPECT_THAT(Dispatch(Request(rule.word, pieces)), StartsWith(rule.word + "||0"))
                << rule.word << " with " << pieces;
            EXPECT_EQ(Calls().size(), 1u) << rule.word << " with " << pieces;
        }
        for (const int pieces : rule.refused) {
            Recorder().Reset();
            // A wrong count is answered in full here and must stop before the handler, hence the
            // empty call list.
            EXPECT_EQ(Dispatch(Request(rule.word, pieces)),
                      rule.word + "||1||Incorrect Parameters");
            EXPECT_TRUE(Calls().empty()) << rule.word << " with " << pieces;
        }
    }
}

TEST_F(Dispatcher, HandsEachHandlerItsPreparedValues) {
    struct Case {
        std::string request;
        std::string handler;
        Values values;
    };
    // TransOLMAR and TransMAC hand over v10 twice. With 14 pieces TransOLMAR has no v14 and ends
    // in "1" instead; with 16, v15 is dropped. DadaPayment passes v12 to v14 only when value 6 is
    // "P014A6" and there are 15 pieces, and otherwise ends in three empty values. TransferPhone
    // with 9 pieces ends in the text "null". For the numbers, "abc" becomes 0, and 70000 becomes
    // 70000 - 65536 = 4464.
    const Case cases[] = {
        {"ListReaders||chal", "ListReaders", {"chal"}},
        {"ReConnectCard||r||7", "ReConnectCard", {"r", "7"}},
        {"ReConnectCard||r||abc", "ReConnectCard", {"r", "0"}},
        {"DisConnectCard||2", "DisConnectCard", {"2"}},
        {"DisConnectCard||70000", "DisConnectCard", {"4464"}},  // taken as 16 bits
        {Request("Inquiry", 7), "Inquiry", Numbered(1, 6)},
        {Request("TransOLMAR", 14), "TransOLMAR", Numbered(1, 10) + Numbered(10, 13) + Values{"1"}},
        {Request("TransOLMAR", 15), "TransOLMAR", Numbered(1, 10) + Numbered(10, 14)},
        {Request("TransOLMAR", 16), "TransOLMAR", Numbered(1, 10) + Numbered(10, 14)},
        {Request("TransMAC", 16), "TransMAC", Numbered(1, 10) + Numbered(10, 13)},
        {Request("DadaPayment", 15, {{6, "P014A6"}}), "DadaPayment",
         Numbered(1, 5) + Values{"P014A6"} + Numbered(7, 14)},
        {Request("DadaPayment", 15), "DadaPayment", Numbered(1, 11) + Values{"", "", ""}},
        {Request("DadaPayment", 12, {{6, "P014A6"}}), "DadaPayment",
         Numbered(1, 5) + Values{"P014A6"} + Numbered(7, 11) + Values{"", "", ""}},
        {Request("TransferPhone", 9), "TransferPhone", Numbered(1, 8) + Values{"null"}},
        {Request("TransferPhone", 10), "TransferPhone", Numbered(1, 9)},
        {Request("CommACCT_Add", 4), "CommACCT_Add", Numbered(1, 3) + Values{""}},
        {Request("Transfer_V2", 11), "Transfer_V2", Numbered(1, 9)},
        {Request("Transfer_V3", 10), "Transfer_V3", Numbered(1, 9)},
        {Request("Transfer_V3_ACT", 3), "Transfer_V3_ACT", {"v1", "v2"}},
        {Request("BondingDevice_Apply", 9), "BondingDevice_Apply", Numbered(1, 8)},
    };
    for (const Case& c : cases) {
        Recorder().Reset();
        Dispatch(c.request);
        // Stops the test when nothing was recorded, since Calls()[0] below would then read past
        // the end.
        ASSERT_EQ(Calls().size(), 1u) << c.request;
        EXPECT_EQ(Calls()[0].handler, c.handler);
        EXPECT_THAT(Calls()[0].values, ElementsAreArray(c.values)) << c.request;
    }
}

TEST_F(Dispatcher, TransferCommandsWriteTheTransfereeIntoTheFormFirst) {
    for (const char* word : {"TransOLMAR", "TransMAC"}) {
        // A new form for each word, so the second command cannot pass on the values the first one
        // wrote.
        state.Form = transactionForm();
        Dispatch(Request(word, 14));
        EXPECT_EQ(state.Form.DepositBank, "v10") << word;
        EXPECT_EQ(state.Form.DepositAccount, "v11") << word;
        EXPECT_EQ(state.Form.transAmount, "v12") << word;
    }
}

TEST_F(Dispatcher, EleventhPieceIsTheFraudWatchText) {
    for (const char* word : {"Transfer_V2", "Transfer_V3"}) {
        // The word counts as a piece, so the eleventh piece is value 10.
        Dispatch(Request(word, 11, {{10, "123456789"}}));
        EXPECT_EQ(state.FraudWatchText, "123456789") << word;
        // Runs on the same state as the request before, so the text must be cleared when the piece
        // is absent, not merely left unset.
        Dispatch(Request(word, 10));
        EXPECT_EQ(state.FraudWatchText, "") << word << ": an earlier text does not carry over";
    }
}

// Builds the script of a handler that succeeds: result and throws keep their defaults, and just
// the answers named are filled in.
HandlerScript Answers(Values outputs, Values list = {}, int cardState = 0) {
    HandlerScript script;
    script.outputs = std::move(outputs);
    script.list = std::move(list);
    script.state = cardState;
    return script;
}

TEST_F(Dispatcher, SuccessReplies) {
    struct Case {
        std::string request;
        std::string handler;
        HandlerScript script;
        std::string reply;
    };
    // A list becomes one last piece joined with ";", and that piece is left out when the list is
    // empty: no readers gives "||0||ANS", two give "||0||ANS||R1;R 2". CardAccounts puts the
    // number of accounts before its list, so none gives "||0||0". Transfer_V3 answers from the
    // form's session, bank and account, and the handler's output "IGNORED" does not appear.
    const Case cases[] = {
        {"ConnectReader", "ConnectReader", {}, "ConnectReader||0"},
        {"ConnectReader||", "ConnectReader", {}, "ConnectReader||0"},
        {"ListReaders||c", "ListReaders", Answers({"ANS"}), "ListReaders||0||ANS"},
        {"ListReaders||c", "ListReaders", Answers({"ANS"}, {"R1"}), "ListReaders||0||ANS||R1"},
        {"ListReaders||c", "ListReaders", Answers({"ANS"}, {"R1", "R 2"}),
         "ListReaders||0||ANS||R1;R 2"},
        {"CardAccounts", "CardAccounts", {}, "CardAccounts||0||0"},
        {"CardAccounts", "CardAccounts", Answers({}, {"A1", "A2"}), "CardAccounts||0||2||A1;A2"},
        {"CheckCardInsert||r", "CheckCardInsert", Answers({}, {}, 1), "CheckCardInsert||0||1"},
        {"IssuerId", "IssuerId", Answers({"00700012"}), "IssuerId||0||00700012"},
        {"IssuerAccount", "IssuerAccount", Answers({"0001234567890123"}),
         "IssuerAccount||0||0001234567890123"},
        {Request("Inquiry", 7), "Inquiry", Answers({"MSG", "REMARK"}), "Inquiry||0||MSG||REMARK"},
        {Request("Transfer", 13), "Transfer", Answers({"SEALED"}), "Transfer||0||SEALED"},
        {Request("Transfer_V2", 10), "Transfer_V2", Answers({"OUT"}),
         "Transfer_V2||0||OUT||2523||RC||RD"},
        {Request("Transfer_V3_ACT", 3), "Transfer_V3_ACT", Answers({"OUT"}),
         "Transfer_V3_ACT||0||OUT||2523||RC||RD"},
        {Request("Transfer_V3", 10), "Transfer_V3", Answers({"IGNORED"}),
         "Transfer_V3||0||SID||00700000||12345"},
        {Request("TransferPhone", 9), "TransferPhone", Answers({"OUT"}),
         "TransferPhone||0||OUT||2581"},
    };
    for (const Case& c : cases) {
        Recorder().Reset();
        Script(c.handler) = c.script;
        // Set again for each case, because a dispatch may itself write to the form and replies
        // such as Transfer_V2's are read from these fields.
        state.Form.upCODE = "2523";
        state.ReplyChoice = "RC";
        state.ReplyDisplayOption = "RD";
        state.Form.sessionId = "SID";
        state.Form.DepositBank = "00700000";
        state.Form.DepositAccount = "12345";
        state.Form.TXCode = "2581";
        EXPECT_EQ(Dispatch(c.request), c.reply) << c.request;
    }
}

TEST_F(Dispatcher, EmptyReplyValuesStayInPlace) {
    Script("Transfer_V2").outputs = {"OUT"};
    // The six bars after OUT are three separators, each followed by an empty value, so the page
    // can still find a value by its position.
    EXPECT_EQ(Dispatch(Request("Transfer_V2", 10)), "Transfer_V2||0||OUT||||||");
}

TEST_F(Dispatcher, FailureRepliesCarryTheStickyLastErrorText) {
    // A negative result is printed as a signed decimal, and the text piece stays empty as long as
    // no error text was stored.
    Script("ConnectCard").result = -2146435060;
    EXPECT_EQ(Dispatch("ConnectCard||r"), "ConnectCard||-2146435060||");
    // The text stays in the state, so from here on it also ends the failure of VerifyPIN, which
    // did not cause it.
    FormatLastError(state, "Decrypt challenge data failed");
    EXPECT_EQ(Dispatch("ConnectCard||r"),
              "ConnectCard||-2146435060||Decrypt challenge data failed");
    // Results are written in decimal: 0x6608 is 26120.
    Script("VerifyPIN").result = 0x6608;
    EXPECT_EQ(Dispatch("VerifyPIN||1234FFFFFFFFFFFF"),
              "VerifyPIN||26120||Decrypt challenge data failed");
    // MimaHash with 99 has a fixed text of its own, which takes the place of the stored one.
    Script("MimaHash").result = 99;
    EXPECT_EQ(Dispatch("MimaHash||x"), "MimaHash||99||incorrect mima format");
}

TEST_F(Dispatcher, AHandlerThatThrowsAnswers99AndTracesWhy) {
    Script("Transfer").throws = true;
    // The exception does not leave DispatchCommand: the page gets 99 with an empty text, and the
    // reason goes to the trace alone.
    EXPECT_EQ(Dispatch(Request("Transfer", 13)), "Transfer||99||");
    EXPECT_THAT(capture.Text(), HasSubstr("Exception in Transfer: Transfer failed\n"));
    Script("VerifyPIN").throws = true;
    EXPECT_EQ(Dispatch("VerifyPIN||1234FFFFFFFFFFFF"), "VerifyPIN||99||");
    EXPECT_THAT(capture.Text(), HasSubstr("Exception in VerifyPIN: VerifyPIN failed\n"));
    EXPECT_THAT(capture.Text(), Not(HasSubstr("1234"))) << "no value of the request";
}

TEST_F(Dispatcher, RequestsOutsideTheCommandSet) {
    // An empty request is answered without a number, unlike an unknown word, which gets 99. Words
    // are matched whole and by case, so "connectreader" and "ConnectReaderX" are both unknown.
    EXPECT_EQ(Dispatch(""), "||function not supported");
    EXPECT_EQ(Dispatch("connectreader"), "connectreader||99||func_not_support");
    EXPECT_EQ(Dispatch("||ConnectReader"), "||99||func_not_support");
    EXPECT_EQ(Dispatch("ConnectReaderX||a"), "ConnectReaderX||99||func_not_support");
    // The length is given because a plain literal would end at the zero: 13 letters, the zero and
    // "||x" make 17. The request is read up to the zero, so it counts as one piece and is
    // accepted.
    EXPECT_EQ(Dispatch(std::string("ConnectReader\0||x", 17)), "ConnectReader||0");
    // Of the five requests, only the last one reached a handler.
    EXPECT_TRUE(Calls().size() == 1);
}

TEST_F(Dispatcher, AnEmptyValueIsDroppedAndTheCountThenFails) {
    // Of 13 pieces 12 remain once the empty value is dropped, and Transfer takes exactly 13.
    EXPECT_EQ(Dispatch(Request("Transfer", 13, {{5, ""}})), "Transfer||1||Incorrect Parameters");
    EXPECT_TRUE(Calls().empty());
}

// Where a command takes several counts, the count alone cannot tell that a value went missing:
// TransOLMAR with 16 pieces and one empty still has 15, which is accepted, and the later values
// would move up one place. Such a request must be refused before its handler runs.
TEST_F(Dispatcher, AnInteriorEmptyValueIsRefusedWhereTheCountVaries) {
    // Each request, less its empty value, has a count the command accepts.
    const struct {
        std::string request;
        std::string handler;
    } cases[] = {
        {Request("TransOLMAR", 16, {{6, ""}}), "TransOLMAR"},
        {Request("TransOLMAR", 16, {{14, ""}}), "TransOLMAR"},
        {Request("TransMAC", 15, {{1, ""}}), "TransMAC"},
        {Request("DadaPayment", 13, {{11, ""}}), "DadaPayment"},
        {Request("DadaPayment", 16, {{6, ""}}), "DadaPayment"},
        {Request("TransferPhone", 11, {{3, ""}}), "TransferPhone"},
        {Request("TransferPhone", 10, {{8, ""}}), "TransferPhone"},
        {Request("Transfer_V2", 12, {{10, ""}}), "Transfer_V2"},
        {Request("Transfer_V3", 11, {{2, ""}}), "Transfer_V3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        Recorder().Reset();
        EXPECT_EQ(Dispatch(c.request), c.handler + "||1||Incorrect Parameters");
        EXPECT_TRUE(Calls().empty());
        // Without the empty value inside, a trailing "||" changes nothing.
        std::string request = c.request;
        // Each pass turns one "||||" into "||", so "v5||||v7" becomes "v5||v7". The text gets two
        // characters shorter every time, so the loop ends.
        for (std::size_t at; (at = request.find("||||")) != std::string::npos;) {
            request.erase(at, 2);
        }
        EXPECT_THAT(Dispatch(request + "||"), StartsWith(c.handler + "||0"));
        EXPECT_THAT(Dispatch(request + "||||"), StartsWith(c.handler + "||0"));
        // The refused request recorded nothing, so the two calls are those of the two requests
        // with trailing bars.
        ASSERT_EQ(Calls().size(), 2u);
        EXPECT_EQ(Calls()[0].handler, c.handler);
    }
    // Eight pieces less the empty one make the seven that Inquiry takes, so this request goes
    // through.
    EXPECT_THAT(Dispatch(Request("Inquiry", 8, {{3, ""}})), StartsWith("Inquiry||0"))
        << "a fixed count is left to the count rule";
}

TEST_F(Dispatcher, GetAPIVersionIgnoresFurtherValues) {
    const std::string reply = Dispatch("GetAPIVersion");
    // Compared only up to the bracket, since the system version after it depends on the machine.
    // The whole reply is kept to compare with the second call.
    EXPECT_THAT(reply, StartsWith("GetAPIVersion||0||1.2603.30.1||Microsoft Windows ["));
    EXPECT_EQ(Dispatch("GetAPIVersion||a||b"), reply);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(Dispatcher, TracesTheRequestAndThenTheCommand) {
    Dispatch("ConnectCard||Reader 0");
    EXPECT_EQ(capture.Text(),
              "ConnectCard||Reader 0\n<ConnectCard>DADAVextal XHR Service: call ConnectCard\n");
    capture.Clear();
    Dispatch(Request("OlmarAppCert", 8));
    // OlmarAppCert writes its message before its tag, the reverse of ConnectCard above.
    EXPECT_EQ(capture.Text(),
              Request("OlmarAppCert", 8) +
                  "\nDADAVextal XHR Service: before call OlmarAppCert\n<OlmarAppCert>");
    capture.Clear();
    Dispatch("GetAPIVersion");
    EXPECT_EQ(capture.Text(), "GetAPIVersion\n");
    capture.Clear();
    // With a wrong count the request is still traced, but no line for the command follows.
    Dispatch("ConnectCard");
    EXPECT_EQ(capture.Text(), "ConnectCard\n");
}

// Near misses of a secret request are no command: only their word is traced, up to its first
// character that is no letter or "_" and at most 32 characters, with its length.
TEST_F(Dispatcher, UnknownCommandIsTracedByItsWordAlone) {
    // The length counts everything before the first "||", also what is not shown. In
    // "VerfyPIN|271828" a single bar does not separate, so 8 + 1 + 6 gives 15 bytes. "Card_Less"
    // with 40 more letters is cut to 9 + 23 = 32 but reported as 49, and a word that starts with a
    // digit shows nothing but its length.
    const std::pair<std::string, std::string> cases[] = {
        {"verifypin||246802FFFFFFFFFF", "verifypin (9 bytes)\n"},
        {"ChangePassword ||112233FFFFFFFFFF", "ChangePassword (15 bytes)\n"},
        {"Unknown||x", "Unknown (7 bytes)\n"},
        {"VerfyPIN|271828", "VerfyPIN (15 bytes)\n"},
        {"VerfyPIN 271828", "VerfyPIN (15 bytes)\n"},
        {"ChangePasword|271828", "ChangePasword (20 bytes)\n"},
        {"Card_Less" + std::string(40, 'x') + "||1",
         "Card_Less" + std::string(23, 'x') + " (49 bytes)\n"},
        {"271828||VerifyPI", " (6 bytes)\n"},
        {"||271828", " (0 bytes)\n"},
    };
    for (const auto& [request, trace] : cases) {
        capture.Clear();
        EXPECT_THAT(Dispatch(request), HasSubstr("||99||func_not_support"));
        EXPECT_EQ(capture.Text(), trace) << request;
    }
}

TEST_F(Dispatcher, RequestsCarryingAPinOrPasswordAreNeverTraced) {
    // The secret stands in value 8 for many commands and in value 7 for VisaActivate and
    // FidoVerify. ConnectCard is here because the word VerifyPIN inside one of its values is
    // enough to keep the request out of the trace. The fillers never contain "1234", so a match
    // could come only from the secret.
    const std::string requests[] = {
        "VerifyPIN||1234FFFFFFFFFFFF",
        "ChangePassword||1234FFFFFFFFFFFF",
        "ConnectCard||VerifyPIN1234FFFFFFFFFFFF",
        "MimaHash||1234FFFFFFFFFFFF",
        Request("Transfer", 13, {{8, "1234FFFFFFFFFFFF"}}),
        Request("TransOLMAR", 14, {{8, "1234FFFFFFFFFFFF"}}),
        Request("TransMAC", 14, {{8, "1234FFFFFFFFFFFF"}}),
        Request("Tax", 13, {{8, "1234FFFFFFFFFFFF"}}),
        Request("DadaPayment", 12, {{8, "1234FFFFFFFFFFFF"}}),
        Request("WideFee", 13, {{8, "1234FFFFFFFFFFFF"}}),
        Request("VisaRenewal", 11, {{8, "1234FFFFFFFFFFFF"}}),
        Request("VisaActivate", 8, {{7, "1234FFFFFFFFFFFF"}}),
        Request("FidoVerify", 8, {{7, "1234FFFFFFFFFFFF"}}),
        Request("FidoVerifyOB", 10, {{8, "1234FFFFFFFFFFFF"}}),
        Request("Transfer", 9, {{8, "1234FFFFFFFFFFFF"}}),  // a wrong count is not traced either
    };
    for (const std::string& request : requests) {
        capture.Clear();
        Dispatch(request);
        EXPECT_THAT(capture.Text(), Not(HasSubstr("1234"))) << request;
    }
}

TEST_F(Dispatcher, VerifyPinAndMimaHashWriteNoCommandTrace) {
    Dispatch("VerifyPIN||1234FFFFFFFFFFFF");
    Dispatch("MimaHash||text");
    // Only the tags remain: neither the request nor a "call" line is written for these two.
    EXPECT_EQ(capture.Text(), "<VerifyPIN><MimaHash>");
}

TEST_F(Dispatcher, TransOlmarRunsItsConfirmationWhenThePageAsksForIt) {
    struct Case {
        std::int32_t confirmation;
        std::string reply;
        bool handlerRuns;
    };
    // A confirmation of 0 lets the transfer go on, 2 is answered as 8990, and 9950 and 8990 are
    // passed on as they are. After anything but 0 the handler must not run.
    const Case cases[] = {
        {0, "TransOLMAR||0||SEALED", true},
        {2, "TransOLMAR||8990||", false},
        {9950, "TransOLMAR||9950||", false},
        {8990, "TransOLMAR||8990||", false},
    };
    for (const Case& c : cases) {
        Recorder().Reset();
        capture.Clear();
        Script("COLMARFConfirm").result = c.confirmation;
        Script("TransOLMAR").outputs = {"SEALED"};
        EXPECT_EQ(Dispatch(Request("TransOLMAR", 14, {{13, "1"}})), c.reply);
        ASSERT_FALSE(Calls().empty());
        EXPECT_EQ(Calls()[0].handler, "COLMARFConfirm");
        // The confirmation is recorded as a call of its own and comes first, so a completed
        // transfer counts two calls and a stopped one counts one.
        EXPECT_EQ(Calls().size(), c.handlerRuns ? 2u : 1u);
        // The command's trace line comes only after the confirmation has passed, so a stopped
        // transfer must not show it.
        EXPECT_EQ(capture.Text().find("DADAVextal") != std::string::npos, c.handlerRuns)
            << c.confirmation;
    }
    Recorder().Reset();
    // With "0" in value 13 the confirmation is skipped, and the transfer handler is the only call.
    Dispatch(Request("TransOLMAR", 14, {{13, "0"}}));
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].handler, "TransOLMAR");
}
