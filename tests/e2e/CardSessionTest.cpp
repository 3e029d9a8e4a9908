// The card-control commands end to end: a client on loopback (HTTPS or WebSocket over TLS), the
// request server, the real card stack (pcsc-lite, pcscd with the vpcd driver) and the card
// simulator serving the postal demo card.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>

#include "base/DebugOutput.h"
#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/CurlClient.h"
#include "support/DevelopmentPeer.h"
#include "support/PageExchange.h"
#include "support/ServerFixture.h"
#include "support/WebSocketClient.h"
#include "window/HeadlessHost.h"

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using card_rig::CardSimulator;
using card_rig::kReader0;

const std::string kReaderName = kReader0.name;
// The card's PIN, and the one the page changes it to: PINs no other value holds (the demo card's
// own, 123456, stands in its accounts), so a trace that held one would show.
const std::string kPin = "907153";
const std::string kNewPin = "864209";
// ListReaders returns the readers' names joined by a semicolon, in this order.
const std::string kBothReaders =
    std::string(card_rig::kReader0.name) + ";" + card_rig::kReader1.name;

// Runs each test once per transport. The tests speak to the server only through send, which takes
// a request text and returns the reply text, so they need not know whether HTTPS or WebSocket
// carries it.
class CardSession : public card_rig::StackTest<::testing::TestWithParam<Transport>> {
protected:
    void SetUp() override {
        StackTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be asked for here before the server and card are used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_GT(server.Port(), 0);
        card = std::make_unique<CardSimulator>(kReader0, "postal", std::vector<std::string>{},
                                               false, kPin);
        ASSERT_TRUE(card->Inserted());
        send = GetParam().open(server);
    }

    // The challenge as a page would send it, encrypted. The sequence test later expects a MAC over
    // its first ten characters, "0123456789".
    static std::string Challenge() {
        return DevelopmentPeer().EncryptChallenge("0123456789ABCDEF");
    }

    // Members are destroyed in reverse order: the exchange goes first, then the card, the server
    // and the host. The capture is the last to go, so it is in place while the others shut down.
    platform::DebugCapture trace;
    platform::HeadlessHost host;  // shows the card prompt
    RunningServer server;
    std::unique_ptr<CardSimulator> card;
    Exchange send;
};

TEST_P(CardSession, TheSequenceOfAPage) {
    const std::string listed = send("ListReaders||" + Challenge());
    ASSERT_THAT(listed, StartsWith("ListReaders||0||"));
    EXPECT_THAT(listed, testing::EndsWith("||" + kBothReaders));
    // The reply is "ListReaders||0||<answer>||<readers>". The head is 16 characters long (11 + 2 +
    // 1 + 2), and the last "||" marks where the reader names begin.
    const std::string answer = listed.substr(16, listed.rfind("||") - 16);
    const auto opened = DevelopmentPeer().DecryptChunks(answer);
    ASSERT_TRUE(opened.has_value()) << "the challenge answer opens with the bank's key";
    EXPECT_EQ(opened->size(), 73u);
    EXPECT_EQ(opened->substr(0, 29), DevelopmentPeer().ExpectedChallengeMac("0123456789"));

    EXPECT_EQ(send("ConnectReader"), "ConnectReader||0");
    EXPECT_EQ(send("ConnectCard||" + kReaderName), "ConnectCard||0");
    EXPECT_EQ(send("CheckCardInsert||" + kReaderName), "CheckCardInsert||0||0");
    EXPECT_EQ(send("IssuerId"), "IssuerId||0||70000010");
    EXPECT_EQ(send("IssuerAccount"), "IssuerAccount||0||0000012345678908");
    EXPECT_EQ(send("CardAccounts"), "CardAccounts||0||2||0000012345678908;0000000012345678");
    // A PIN travels as a block of 16 characters: the six digits, then ten times F.
    EXPECT_EQ(send("VerifyPIN||" + kPin + "FFFFFFFFFF"), "VerifyPIN||0");
    EXPECT_EQ(send("ChangePassword||" + kNewPin + "FFFFFFFFFF"), "ChangePassword||0");
    EXPECT_EQ(send("VerifyPIN||" + kNewPin + "FFFFFFFFFF"), "VerifyPIN||0");
    EXPECT_EQ(send("VerifyPIN||" + kPin + "FFFFFFFFFF"), "VerifyPIN||26120||")
        << "the old PIN is gone";
    EXPECT_EQ(send("ConnectCard||" + kReaderName), "ConnectCard||0");
    EXPECT_EQ(send("DisConnectCard||1"), "DisConnectCard||0");
    EXPECT_EQ(send("DisConnectReader"), "DisConnectReader||0");

    // The two lines expected first prove that the capture did record the requests; without them,
    // the absence of a PIN would prove nothing.
    const std::string traces = trace.Text();
    EXPECT_THAT(traces, HasSubstr("ConnectCard||" + kReaderName + "\n"));
    EXPECT_THAT(traces, HasSubstr("DADAVextal XHR Service: call ConnectCard\n"));
    for (const std::string& pin : {kPin, kNewPin}) {
        EXPECT_THAT(traces, Not(HasSubstr(pin))) << "a PIN reached the debug output";
    }
}

TEST_P(CardSession, FailureReplies) {
    EXPECT_EQ(send("ConnectReader"), "ConnectReader||0");
    // Only the shape is checked here: a negative code and an empty text.
    EXPECT_THAT(send("ConnectCard||No Such Reader"),
                MatchesRegex("ConnectCard\\|\\|-[0-9]+\\|\\|"));
    ASSERT_TRUE(card->Remove());
    EXPECT_EQ(send("ConnectCard||" + kReaderName), "ConnectCard||-2146435060||");
    // The command itself succeeds with code 0; the last value is the card's state, 0 when inserted
    // and 1 when pulled out.
    EXPECT_EQ(send("CheckCardInsert||" + kReaderName), "CheckCardInsert||0||1");
    ASSERT_TRUE(card->Insert());
    EXPECT_EQ(send("ConnectCard||" + kReaderName), "ConnectCard||0");
    EXPECT_EQ(send("VerifyPIN||111111FFFFFFFFFF"), "VerifyPIN||26120||");
    // A block with a character that is no digit gets -1, not the 26120 of a wrong PIN.
    EXPECT_EQ(send("VerifyPIN||12345XFFFFFFFFFF"), "VerifyPIN||-1||");

    EXPECT_EQ(send("ListReaders||bm90IGEgY2hhbGxlbmdl"),
              "ListReaders||9810||Decrypt challenge data failed");
    ASSERT_TRUE(card->Remove());
    // The same request with the same code had an empty text before the failed challenge; now the
    // kept message fills it.
    EXPECT_EQ(send("ConnectCard||" + kReaderName),
              "ConnectCard||-2146435060||Decrypt challenge data failed")
        << "the text of the failed challenge stays with later failures";
    EXPECT_THAT(trace.Text(), Not(HasSubstr("111111")));
}

TEST_P(CardSession, AMalformedCardAnswerIs8900WithNoValue) {
    struct Case {
        std::vector<std::string> faults;
        const char* request;
        const char* reply;
    };
    // Each row plants one fault in a fresh card. In the "answer=" rows the text after the colon
    // replaces the card's answer to commands with that prefix; it ends in 9000, the ISO 7816
    // success status, so the error has to be found in the data.
    const Case cases[] = {
        {{"short-answer=20"}, "VerifyPIN||123456FFFFFFFFFF", "VerifyPIN||8900||"},
        {{"answer=00B203:031030309000"}, "IssuerAccount", "IssuerAccount||8900||"},
        {{"short-answer=B2"}, "IssuerAccount", "IssuerAccount||8900||"},
        {{"answer=00B201:9000"}, "IssuerId", "IssuerId||8900||"},
    };
    EXPECT_EQ(send("ConnectReader"), "ConnectReader||0");
    for (const Case& c : cases) {
        // The old simulator must let go of the reader first: make_unique would otherwise build the
        // new one while the old one still held it.
        card.reset();
        card = std::make_unique<CardSimulator>(kReader0, "postal", c.faults);
        ASSERT_TRUE(card->Inserted());
        ASSERT_EQ(send("ConnectCard||" + kReaderName), "ConnectCard||0");
        EXPECT_EQ(send(c.request), c.reply) << c.faults[0];
    }
    // The card of the last row is still connected, and its fault touches only commands that start
    // with 00B201.
    EXPECT_EQ(send("IssuerAccount"), "IssuerAccount||0||0000012345678908")
        << "the other records still read";
}

TEST_P(CardSession, CheckCardInOutWithTheCardPulledOutAndInsertedAgain) {
    EXPECT_EQ(send("ConnectReader"), "ConnectReader||0");
    EXPECT_EQ(send("ConnectCard||" + kReaderName), "ConnectCard||0");
    // The customer acts once the prompt shows.
    std::promise<void> prompted;
    // The handler only signals and returns, so the prompt can go on watching the reader. A promise
    // can be fulfilled once, which fits the single 191 expected below.
    host.OnShow(191, [&](platform::ScriptedWindow&) { prompted.set_value(); });
    // Runs on its own thread because send blocks the test until the prompt has seen the card leave
    // and come back.
    auto customer = std::async(std::launch::async, [&] {
        prompted.get_future().wait();
        return card->Remove() && card->Insert();
    });
    EXPECT_EQ(send("CheckCardInOut||" + kReaderName), "CheckCardInOut||0");
    EXPECT_TRUE(customer.get());
    EXPECT_EQ(host.ShownTemplates(), std::vector<int>{191});
    // The prompt released the context: the page connects again.
    EXPECT_EQ(send("ConnectReader"), "ConnectReader||0");
    EXPECT_EQ(send("ConnectCard||" + kReaderName), "ConnectCard||0");
    EXPECT_EQ(send("IssuerId"), "IssuerId||0||70000010");
}

// The transport's name becomes the suffix of each test's name, so a failure shows which transport
// it happened on.
INSTANTIATE_TEST_SUITE_P(Transports, CardSession, ::testing::Values(kHttps, kWebSocket),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
