// The transaction commands with clear values end to end: a client on loopback (HTTPS or WebSocket
// over TLS), the request server, the real card stack (pcsc-lite, pcscd with the vpcd driver) and
// the card simulator's demo cards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

#include "base/DebugOutput.h"
#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/CurlClient.h"
#include "support/DevelopmentPeer.h"
#include "support/HexBytes.h"
#include "support/PlainRequests.h"
#include "support/ServerFixture.h"
#include "support/WebSocketClient.h"
#include "window/HeadlessHost.h"

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using namespace plain_requests;
using card_rig::CardSimulator;
using card_rig::kReader0;

const std::string kReaderName = kReader0.name;

using Exchange = std::function<std::string(const std::string&)>;

// One way to reach the server: open connects to a running server and returns the function that
// carries requests over that connection.
struct Transport {
    const char* name;
    std::function<Exchange(RunningServer&)> open;
};

Exchange OverHttps(RunningServer& server) {
    // Shared ownership lets the returned function be copied, as std::function demands, and keeps
    // the client alive for as long as a copy exists.
    auto client = std::make_shared<CurlClient>(RunningServer::CaFile());
    const std::string url = server.Url("https", "/");
    return [client, url](const std::string& request) {
        const CurlClient::Response response = client->Post(url, request);
        // Any other status is returned as text such as "HTTP 404", so it shows up in the failed
        // comparison of the calling test.
        return response.status == 200 ? response.body : "HTTP " + std::to_string(response.status);
    };
}

Exchange OverWebSocket(RunningServer& server) {
    // One connection serves all requests of a test. If opening it fails, nothing is reported here;
    // the first request then answers "no connection".
    std::shared_ptr<WebSocketClient> client =
        WebSocketClient::Open(server.Port(), LoopbackStream::Transport::Tls,
                              RunningServer::CaFile(), "RUZO-Security-protocol", true);
    return [client](const std::string& request) -> std::string {
        if (!client || !client->SendText(request)) {
            return "no connection";
        }
        // The wait is long because a reply may come only after a dialog and a card swap.
        const auto reply = client->Receive(std::chrono::seconds(30));
        return reply ? reply->payload : "no reply";
    };
}

// The text between the two tags of the element in a message.
std::string Element(const std::string& message, const std::string& tag) {
    // Looks at the first element of that name. For "<tsac>AB</tsac>" the opening tag is 6 long and
    // the closing one starts at 8, so two characters are taken from position 6. With no closing
    // tag the rest of the message is returned.
    const std::string open = "<" + tag + ">";
    const std::size_t start = message.find(open);
    if (start == std::string::npos) {
        // A visible marker instead of an empty string, so an absent element cannot pass for an
        // empty one.
        return "(none)";
    }
    const std::size_t end = message.find("</" + tag + ">", start);
    return message.substr(start + open.size(), end - start - open.size());
}

// The elements of each command's message that carry the request's accounts and amount.
const std::map<std::string, Fields> kMessageElements{
    {"Inquiry", {{"trns_out_account", "0000000012345678"}}},
    {"TransOLMAR", {{"trns_out_account", "0000012345678908"}, {"trns_amount", "00000000100000"}}},
    {"TransMAC", {{"trns_out_account", "0000012345678908"}, {"trns_amount", "0000000000100000"}}},
    {"Transfer",
     {{"trns_out_account", "0000012345678908"},
      {"trns_in_bank", "81200000"},
      {"trns_in_account", "0012345678901234"},
      {"agency_bank", "70000123"},
      {"trns_amount", "00000000100000"}}},
    {"Tax",
     {{"trns_in_account", "33110123456789  "},
      {"trns_amount", "00000000100000"},
      {"tax_type", "15050"}}},
    {"WideFee",
     {{"trns_in_bank", "81200000"}, {"trns_amount", "00000000100000"}, {"tax_type", "15050"}}},
    {"DadaPayment",
     {{"trns_out_account", "0000012345678908"},
      {"trns_in_account", "BILL0001"},
      {"trns_amount", "00000000100000"}}},
    {"DadaAccount", {{"trns_out_account", "0000012345678908"}, {"tac_id", "P116A1"}}},
    {"AccountSetting",
     {{"trns_out_account", "0000012345678908"}, {"trns_in_account", "0000000012345678"}}},
    {"FidoVerify", {{"trns_out_account", "0000012345678908"}}},
    {"FidoVerifyOB", {{"trns_out_account", "0000012345678908"}}},
    {"VisaRenewal", {{"trns_out_account", "0000012345678908"}, {"tac_id", "P014A1"}}},
    {"VisaActivate",
     {{"trns_out_account", "0000012345678908"},
      {"trns_in_bank", "70000000"},
      {"trns_in_account", "0000012345678908"}}},
};

// Plays the page for the transaction commands. A test calls Prepare, sends one command, and then
// judges three things: the reply, the writes logged by the card since Prepare, and whether the
// card session was closed. ExpectDisconnected connects again itself, so commands can follow one
// another on the same card.
class PlainStack : public card_rig::StackTest<::testing::TestWithParam<Transport>> {
protected:
    void SetUp() override {
        StackTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_GT(server.Port(), 0);
        // The exchange must exist before UseCard, which sends requests to set the postal card's
        // PIN.
        send = GetParam().open(server);
        UseCard("postal");
    }

    // A fresh card of the profile, its PIN changed to the one of the requests for a postal one.
    void UseCard(const std::string& profile, const std::vector<std::string>& faults = {}) {
        // Frees the reader before the next simulator claims it; assigning over the old pointer
        // would build the new one first.
        card.reset();
        card = std::make_unique<CardSimulator>(kReader0, profile, faults, true);
        ASSERT_TRUE(card->Inserted());
        if (profile == "postal") {
            Connect();
            // The card's current PIN is checked before the change. After it the requests' own PIN
            // block is valid, a value the trace can be searched for.
            ASSERT_EQ(send("VerifyPIN||123456FFFFFFFFFF"), "VerifyPIN||0");
            ASSERT_EQ(send(std::string("ChangePassword||") + kPinBlock), "ChangePassword||0");
        }
    }

    void Connect() {
        ASSERT_EQ(send("ConnectReader"), "ConnectReader||0");
        ASSERT_EQ(send("ConnectCard||" + kReaderName), "ConnectCard||0");
    }

    // The page's sequence before a command: connect, the issuer and its account, and the PIN
    // check where the command takes the checked PIN.
    void Prepare(const Command& command, const std::string& issuer = "70000010",
                 const std::string& account = "0000012345678908") {
        Connect();
        ASSERT_EQ(send("IssuerId"), "IssuerId||0||" + issuer);
        ASSERT_EQ(send("IssuerAccount"), "IssuerAccount||0||" + account);
        if (command.cachedPin) {
            ASSERT_EQ(send(std::string("VerifyPIN||") + kPinBlock), "VerifyPIN||0");
        }
        // Taken last, so that the commands of the preparation itself do not count in Writes.
        logged = card->Log().size();
    }

    // The writes the card received since Prepare, each with the card's answer.
    std::vector<std::pair<std::string, std::string>> Writes() {
        // Works on one copy of the log, where a line with "> " is a command to the card and one
        // with "< " its answer. The bound i + 1 skips a command in the last line, which has no
        // answer yet, and substr(2) strips the two-character mark.
        const std::vector<std::string> log = card->Log();
        std::vector<std::pair<std::string, std::string>> writes;
        for (std::size_t i = logged; i + 1 < log.size(); ++i) {
            if (log[i].starts_with("> 00E2") && log[i + 1].starts_with("< ")) {
                writes.emplace_back(log[i].substr(2), log[i + 1].substr(2));
            }
        }
        return writes;
    }

    // The sealed message of a reply "<word>||0||<sealed>...", checked against the one write the
    // card received: it opens with the bank's key, its MAC line is right, and it carries the
    // serial number and TAC the card answered.
    std::string OpenedReply(const std::string& word, const std::string& reply) {
        const std::string head = word + "||0||";
        // ASSERT cannot be used in a function that returns a value, hence ADD_FAILURE and an empty
        // text; the caller's element checks then see "(none)".
        if (!reply.starts_with(head)) {
            ADD_FAILURE() << reply;
            return {};
        }
        const std::string rest = reply.substr(head.size());
        // Inquiry appends another value after the sealed message. For the other commands find
        // returns npos, and substr takes the whole rest.
        const std::string sealed = rest.substr(0, rest.find("||"));
        const auto envelope = DevelopmentPeer().OpenEnvelope(sealed);
        if (!envelope.has_value()) {
            ADD_FAILURE() << "the message does not open";
            return {};
        }
        EXPECT_TRUE(envelope->macRight);
        ExpectTheCardsAnswer(envelope->text);
        return envelope->text;
    }

    // The message carries the serial number and TAC the card answered to its one write: the
    // answer is a byte, the serial number in 8 characters, the TAC's length in two nibbles, the
    // TAC.
    void ExpectTheCardsAnswer(const std::string& message) {
        const auto writes = Writes();
        // Exactly one write: none would mean an unsigned message, two that the card signed twice
        // for one command.
        ASSERT_EQ(writes.size(), 1u);
        const std::vector<std::uint8_t> answer = HexBytes(writes[0].second);
        // Guards the two length bytes at indexes 9 and 10 before they are read.
        ASSERT_GE(answer.size(), 11u);
        // Each of the two bytes holds one hex digit of the length: 00 08 means 8, 01 04 means 16 +
        // 4 = 20. The TAC starts at index 11, and bytes after it, such as the status, are allowed.
        const std::size_t tacLength = 16u * answer[9] + answer[10];
        ASSERT_GE(answer.size(), 11 + tacLength);
        // The serial number is already text and is compared as it stands, while the TAC is binary
        // and appears in the message as hex digits.
        EXPECT_EQ(Element(message, "icc_no"), std::string(answer.begin() + 1, answer.begin() + 9));
        EXPECT_EQ(Element(message, "tsac"), HexOf(std::span(answer).subspan(11, tacLength)));
    }

    void ExpectDisconnected() {
        // IssuerId needs a connected card, so its failure shows that the command ended the
        // session. The second half proves that the page can start over, and leaves the card
        // connected.
        EXPECT_THAT(send("IssuerId"), Not(StartsWith("IssuerId||0")));
        Connect();
        EXPECT_EQ(send("IssuerId").substr(0, 11), "IssuerId||0");
    }

    // Declared first and therefore destroyed last, after the exchange, the card, the server and
    // the host.
    platform::DebugCapture trace;
    platform::HeadlessHost host;
    RunningServer server;
    std::unique_ptr<CardSimulator> card;
    Exchange send;
    std::size_t logged = 0;
};

TEST_P(PlainStack, EachCommandAsThePageSendsIt) {
    // Button 2 confirms in dialog 190, where button 1 cancels. Dialog 208 has it the other way
    // round.
    host.OnShow(190, [](platform::ScriptedWindow& window) { window.Click(2); });
    // The customer pulls the card out and inserts it again when an operation asks for it.
    std::future<bool> customer;
    host.OnShow(191, [&](platform::ScriptedWindow&) {
        customer =
            std::async(std::launch::async, [this] { return card->Remove() && card->Insert(); });
    });
    for (const Command& command : kCommands) {
        SCOPED_TRACE(command.word);
        Prepare(command);
        const std::string reply = send(RequestOf(command.word, command.pieces));
        // Commands that are expected to fail must do so before the card is asked to write, and
        // must still close the card session.
        if (command.result != 0) {
            EXPECT_THAT(reply, StartsWith(command.word + "||" + std::to_string(command.result)));
            EXPECT_TRUE(Writes().empty());
            ExpectDisconnected();
            continue;
        }
        const std::string message = OpenedReply(command.word, reply);
        EXPECT_EQ(Element(message, "session_id"), kSession.value);
        const auto elements = kMessageElements.find(command.word);
        // A command that succeeds has to have a row in kMessageElements; this stops the test for a
        // new command without one.
        ASSERT_NE(elements, kMessageElements.end());
        for (const auto& [element, value] : elements->second) {
            EXPECT_EQ(Element(message, element), value) << element;
        }
        if (command.word == "Inquiry") {
            // The value after the sealed message is 60 hex digits, that is 30 bytes.
            EXPECT_THAT(reply, MatchesRegex("Inquiry\\|\\|0\\|\\|[^|]+\\|\\|[0-9A-F]{60}"));
        } else {
            // The search starts behind the word and "||0||", which is 5 characters, so it finds
            // any value that follows the sealed message.
            EXPECT_EQ(reply.find("||", command.word.size() + 5), std::string::npos);
        }
        ExpectDisconnected();
    }
    // The future is valid only if some command showed prompt 191, and it reports the last swap.
    if (customer.valid()) {
        EXPECT_TRUE(customer.get());
    }
    EXPECT_THAT(trace.Text(), Not(HasSubstr(kPin)));
}

TEST_P(PlainStack, ConfirmationsAsTheCustomerAnswersThem) {
    const Command& transfer = CommandNamed("Transfer");
    host.OnShow(190, [](platform::ScriptedWindow& window) { window.Click(1); });  // "取消 (N)"
    Prepare(transfer);
    EXPECT_EQ(send(RequestOf("Transfer", transfer.pieces)), "Transfer||8990||");
    EXPECT_TRUE(Writes().empty());
    ExpectDisconnected();

    Pieces confirmed = CommandNamed("TransOLMAR").pieces;
    // The last of the 13 pieces; with "1" the server shows dialog 208 before it signs.
    confirmed[12].value = "1";
    const std::string olmar = RequestOf("TransOLMAR", confirmed);
    // Atomic because the window handler may read it on another thread. The handler captures it by
    // reference, so changing the value below also changes which button the next dialog gets.
    std::atomic<int> button = 2;  // "取消 (N)", then "確定 (Y)"
    host.OnShow(208, [&button](platform::ScriptedWindow& window) { window.Click(button); });
    Prepare(transfer);
    EXPECT_EQ(send(olmar), "TransOLMAR||8990||");
    EXPECT_TRUE(Writes().empty());
    // In contrast to the cancelled Transfer above, cancelling here keeps the session, so IssuerId
    // answers without a new connection.
    EXPECT_EQ(send("IssuerId"), "IssuerId||0||70000010") << "the card stays connected";

    button = 1;
    Prepare(transfer);
    const std::string message = OpenedReply("TransOLMAR", send(olmar));
    EXPECT_EQ(Element(message, "tac_id"), "P014A1");
    ExpectDisconnected();
    // The exact list also shows that none of these commands asked for the card to be pulled out.
    EXPECT_THAT(host.ShownTemplates(), ::testing::ElementsAre(190, 208, 208));
}

// The bank's terminals make check codes with letters: each character is packed into its half byte.
TEST_P(PlainStack, ACheckCodeWithLettersIsPackedAndSigned) {
    const Command& activate = CommandNamed("VisaActivate");
    Pieces pieces = activate.pieces;
    // Ties the index to the field, so a reordered request table stops the test instead of changing
    // another value.
    ASSERT_EQ(pieces[3].fields, "IFDCheckCode");
    pieces[3].value = "A1B2C3D5";
    Prepare(activate);
    const std::string message =
        OpenedReply("VisaActivate", send(RequestOf("VisaActivate", pieces)));
    EXPECT_EQ(Element(message, "atm_checkcode"), "A1B2C3D5");
    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    // The half byte is the low four bits of the character's code: 'A' is 0x41 and gives 1, '1' is
    // 0x31 and gives 1 too, 'B' and '2' give 2. So A1B2C3D5 is packed as 11223345, while the
    // message keeps the letters.
    EXPECT_THAT(writes[0].first, HasSubstr("11223345"));
    ExpectDisconnected();
}

TEST_P(PlainStack, CardFailuresReachThePage) {
    const Command& activate = CommandNamed("VisaActivate");
    const std::string request = RequestOf("VisaActivate", activate.pieces);

    Prepare(activate);
    // Pulled out after the preparation, so the command itself meets the empty reader. The page
    // gets the negative code, and no message box appears on the screen.
    ASSERT_TRUE(card->Remove());
    EXPECT_THAT(send(request), MatchesRegex("VisaActivate\\|\\|-[0-9]+\\|\\|"));
    EXPECT_TRUE(host.MessageBoxes().empty());
    // The card has to be back first, because ExpectDisconnected ends with a new connection.
    ASSERT_TRUE(card->Insert());
    ExpectDisconnected();

    Pieces wrongPin = activate.pieces;
    wrongPin[5].value = "111111FFFFFFFFFF";
    Prepare(activate);
    EXPECT_EQ(send(RequestOf("VisaActivate", wrongPin)), "VisaActivate||26120||");
    // The wrong PIN stops the command before the write, so no signature is made.
    EXPECT_TRUE(Writes().empty());
    EXPECT_THAT(card->Status(), HasSubstr("tries=2")) << "one try used up";
    ExpectDisconnected();

    // A fresh card, so the try used up above does not carry over. The fault leaves the PIN change
    // in UseCard working and hits only the write, which is why one write is logged and the reply
    // is still 8900 with no message.
    UseCard("postal", {"refuse-write"});
    Prepare(activate);
    EXPECT_EQ(send(request), "VisaActivate||8900||");
    EXPECT_EQ(Writes().size(), 1u);
    ExpectDisconnected();
    EXPECT_THAT(trace.Text(), Not(HasSubstr(kPin)));
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Transport. Without it the parameter, which holds a std::function, would be printed as raw bytes.
void PrintTo(const Transport& transport, std::ostream* out) {
    *out << transport.name;
}

// The names end up in the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Transports, PlainStack,
                         ::testing::Values(Transport{"Https", OverHttps},
                                           Transport{"WebSocket", OverWebSocket}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
