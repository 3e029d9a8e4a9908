// WebSocket requests of "RUZO-Security-protocol", with a client that writes its own frames.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/DebugOutput.h"
#include "server/ServerHost.h"
#include "support/RawHttp.h"
#include "support/ServerFixture.h"
#include "support/WebSocketClient.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using namespace std::chrono_literals;
using Transport = LoopbackStream::Transport;

constexpr const char* kProtocol = "RUZO-Security-protocol";

// Every case runs over TLS and over plain TCP on the same port.
class WebSocketServer : public ::testing::TestWithParam<Transport> {
protected:
    void SetUp() override { ASSERT_GT(server.Port(), 0); }

    // Asking for compression does not mean that the server grants it; tests that need it check
    // DeflateAgreed().
    std::unique_ptr<WebSocketClient> Open(bool deflate = false) {
        return WebSocketClient::Open(server.Port(), GetParam(), RunningServer::CaFile(), kProtocol,
                                     deflate);
    }

    // The text of the next message; fails the test when another kind of message comes.
    static std::string ReceiveText(WebSocketClient& client) {
        const auto message = client.Receive();
        // The ASSERT macros work only in functions that return void, so a missing reply is
        // recorded here and empty text returned; the caller goes on.
        if (!message) {
            ADD_FAILURE() << "no reply";
            return {};
        }
        // Not fatal, so the payload of an unexpected frame still reaches the caller's comparison
        // and shows in its failure.
        EXPECT_EQ(message->opcode, WebSocketClient::kText);
        return message->payload;
    }

    // GoogleTest builds a new fixture for each test, so a test may stop its server without
    // touching the others.
    RunningServer server;
};

TEST_P(WebSocketServer, HandshakeAgreesOnTheSubprotocol) {
    auto client = Open();
    ASSERT_TRUE(client);
    EXPECT_THAT(client->Handshake(), HasSubstr("Sec-WebSocket-Protocol: RUZO-Security-protocol"));
    EXPECT_FALSE(client->DeflateAgreed());
}

TEST_P(WebSocketServer, EachMessageIsAnsweredByOneTextMessage) {
    auto client = Open();
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->SendText("GetAPIVersion"));
    EXPECT_THAT(ReceiveText(*client), StartsWith("GetAPIVersion||0||1.2603.30.1||"));
    ASSERT_TRUE(client->SendText("Echo_Echo"));  // no echo on this path
    EXPECT_EQ(ReceiveText(*client), "Echo_Echo||99||func_not_support");
    // A second reply would come unasked, so its absence can only be shown by waiting a while.
    EXPECT_FALSE(client->Stream().SomethingArrives(100ms));
}

TEST_P(WebSocketServer, FragmentedMessageIsAnsweredOnceAfterItsLastFragment) {
    auto client = Open();
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->SendFrame(WebSocketClient::kText, false, "Get"));
    ASSERT_TRUE(client->SendFrame(WebSocketClient::kContinuation, false, "API"));
    // Silence here shows that "GetAPI", the part received so far, is not handled before the final
    // fragment comes.
    EXPECT_FALSE(client->Stream().SomethingArrives(200ms));
    ASSERT_TRUE(client->SendFrame(WebSocketClient::kContinuation, true, "Version"));
    EXPECT_THAT(ReceiveText(*client), StartsWith("GetAPIVersion||0||"));
    EXPECT_FALSE(client->Stream().SomethingArrives(100ms));
}

TEST_P(WebSocketServer, ChunkContributesOnlyItsBytesBeforeAZeroByte) {
    auto client = Open();
    ASSERT_TRUE(client);
    // The length 14 counts "GetAPI", the zero byte and "ignored" (6 + 1 + 7); without it the
    // string would end at the zero and the case would test nothing. Each fragment is cut by
    // itself: cutting after joining would lose "Version" as well.
    ASSERT_TRUE(client->SendFragments({std::string("GetAPI\0ignored", 14), "Version"}));
    EXPECT_THAT(ReceiveText(*client), StartsWith("GetAPIVersion||0||"));
}

TEST_P(WebSocketServer, CompressedMessagesAreInflatedAndJoined) {
    auto client = Open(true);
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->DeflateAgreed());
    ASSERT_TRUE(client->SendCompressed("GetAPIVersion"));
    EXPECT_THAT(ReceiveText(*client), StartsWith("GetAPIVersion||0||"));

    // Larger than the receive buffer once inflated, and sent in three fragments.
    const std::string word(1000000, 'W');
    ASSERT_TRUE(client->SendCompressed(word, 3));
    // The word must stay within kMaxRequestBytes, or a close would come in place of this reply.
    EXPECT_EQ(ReceiveText(*client), word + "||99||func_not_support");
}

TEST_P(WebSocketServer, MessagesSentTogetherAreAnsweredInOrder) {
    auto client = Open();
    ASSERT_TRUE(client);
    // One write carries all three frames, so the server may find them in a single read and must
    // still treat each as a message of its own. An unknown word comes back in its reply, which
    // shows the order.
    ASSERT_TRUE(
        client->Stream().Send(WebSocketClient::EncodeFrame(WebSocketClient::kText, true, "First") +
                              WebSocketClient::EncodeFrame(WebSocketClient::kText, true, "Second") +
                              WebSocketClient::EncodeFrame(WebSocketClient::kText, true, "Third")));
    EXPECT_EQ(ReceiveText(*client), "First||99||func_not_support");
    EXPECT_EQ(ReceiveText(*client), "Second||99||func_not_support");
    EXPECT_EQ(ReceiveText(*client), "Third||99||func_not_support");
}

TEST_P(WebSocketServer, MessageUpToTheLimitIsTakenAndLargerClosesWith1009) {
    auto client = Open();
    ASSERT_TRUE(client);
    // Exactly the limit is still taken, which fixes the comparison at its edge.
    const std::string largest(kMaxRequestBytes, 'L');
    ASSERT_TRUE(client->SendText(largest));
    EXPECT_EQ(ReceiveText(*client), largest + "||99||func_not_support");

    // Neither fragment is over the limit, but together they are one byte past it: the limit holds
    // for the joined message. The full-sized message before it, on the same connection, must not
    // count towards this one.
    ASSERT_TRUE(client->SendFragments({largest, "L"}));
    const auto closing = client->Receive();
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->opcode, WebSocketClient::kClose);
    EXPECT_EQ(closing->closeCode, 1009);
    // The client answers the close with the same code, high byte first: 0x03f1 is 3 * 256 + 241 =
    // 1009. Then the server is expected to end the connection.
    ASSERT_TRUE(client->SendFrame(WebSocketClient::kClose, true, std::string("\x03\xf1", 2)));
    EXPECT_TRUE(client->Stream().WaitForEnd());
}

// A text message must be UTF-8 as a whole, whatever its fragments and compression: one that is not
// closes the connection with 1007 and is neither dispatched nor answered.
TEST_P(WebSocketServer, TextThatIsNotUtf8ClosesWith1007) {
    // A compressed case is sent from its first fragment alone, so it must not list more than one.
    struct Case {
        std::string name;
        std::vector<std::string> fragments;
        bool compressed = false;
    };
    // In bytes: c0 af spells "/" in two bytes instead of one, ed a0 80 would be U+D800, f4 90 80
    // 80 would be U+110000, and e6 9f lacks its third byte. In the split case e6 still awaits two
    // bytes when "A" comes, so the check must carry its state from one fragment to the next.
    const Case refused[] = {
        {"a byte that starts nothing", {"ConnectReader||12\xff"}},
        {"an overlong form", {"ConnectReader||\xc0\xaf"}},
        {"a surrogate", {"ConnectReader||\xed\xa0\x80"}},
        {"above U+10FFFF", {"ConnectReader||\xf4\x90\x80\x80"}},
        {"a character cut at the end", {"ConnectReader||\xe6\x9f"}},
        {"a character cut by a fragment", {"ConnectReader||\xe6", "ABC"}},
        {"compressed", {"ConnectReader||12\xff"}, true},
    };
    for (const Case& c : refused) {
        // A capture for each case, opened before its client connects, so that a trace of
        // "ConnectReader" is laid to the right case.
        platform::DebugCapture capture;
        auto client = Open(c.compressed);
        ASSERT_TRUE(client) << c.name;
        ASSERT_TRUE(c.compressed ? client->SendCompressed(c.fragments[0])
                                 : client->SendFragments(c.fragments))
            << c.name;
        const auto closing = client->Receive();
        ASSERT_TRUE(closing) << c.name;
        EXPECT_EQ(closing->opcode, WebSocketClient::kClose) << c.name << ": " << closing->payload;
        EXPECT_EQ(closing->closeCode, 1007) << c.name;
        // 0x03ef is 3 * 256 + 239 = 1007, the server's own code sent back.
        ASSERT_TRUE(client->SendFrame(WebSocketClient::kClose, true, std::string("\x03\xef", 2)));
        EXPECT_TRUE(client->Stream().WaitForEnd()) << c.name;
        // Read only once the connection has ended, when this message can no longer be dispatched.
        EXPECT_THAT(capture.Text(), Not(HasSubstr("ConnectReader"))) << c.name;
    }
    // UTF-8 is taken, a character split between fragments too.
    auto client = Open();
    ASSERT_TRUE(client);
    // The first fragment ends in c3 and the second begins with a9, which together make one
    // character. Checking each fragment by itself would refuse this valid text.
    ASSERT_TRUE(client->SendFragments({"caf\xc3", "\xa9\xf0\x9f\x98\x80"}));
    EXPECT_EQ(ReceiveText(*client), "caf\xc3\xa9\xf0\x9f\x98\x80||99||func_not_support");
}

// The handshake headers go to the standard error stream; credentials show as "***" there.
TEST_P(WebSocketServer, HandshakeDumpHidesCredentials) {
    auto stream = LoopbackStream::Connect(server.Port(), GetParam(), RunningServer::CaFile());
    ASSERT_TRUE(stream);
    ::testing::internal::CaptureStderr();
    // As the capture is running, results are only stored here; an ASSERT that returned now would
    // leave stderr redirected.
    const bool sent = stream->Send(WebSocketUpgrade(
        "Host: 127.0.0.1\r\nCookie: session=s3cr3t-cookie\r\n"
        "Authorization: Basic czNjcjN0LWF1dGg=\r\nProxy-Authorization: Basic cHJveHk=\r\n"
        "User-Agent: handshake-test\r\n"));
    std::string head;
    // The dump is taken after the whole response head has come, so that the server has dealt with
    // the handshake by then.
    const bool switched = sent && stream->ReadUntil("\r\n\r\n", head);
    const std::string dump = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(switched);
    EXPECT_THAT(head, StartsWith("HTTP/1.1 101"));
    EXPECT_THAT(dump, HasSubstr("    user-agent: = handshake-test\n"));
    for (const char* line : {"    cookie: = ***\n", "    authorization: = ***\n",
                             "    proxy-authorization: = ***\n"}) {
        EXPECT_THAT(dump, HasSubstr(line));
    }
    // Only a part of each credential is looked for, so a dump that shortened the values instead of
    // hiding them would fail too.
    for (const char* secret : {"s3cr3t", "czNjcjN0", "cHJveHk"}) {
        EXPECT_THAT(dump, Not(HasSubstr(secret)));
    }
}

// The limit holds for the inflated bytes: a small compressed frame that inflates past it closes
// the connection with 1009 at once, without the client sending anything more.
TEST_P(WebSocketServer, CompressedMessageInflatingPastTheLimitClosesWith1009) {
    // One byte past the limit tests its edge, the larger sizes a frame that grows far beyond it. A
    // run of one repeated byte compresses to very little. The typed values give the braced list a
    // single element type, which the loop needs.
    for (const std::size_t size :
         {kMaxRequestBytes + 1, std::size_t{3000000}, std::size_t{20000000}}) {
        // Each size needs a new client, since the close ends the use of the one before.
        auto client = Open(true);
        ASSERT_TRUE(client && client->DeflateAgreed());
        ASSERT_TRUE(client->SendCompressed(std::string(size, 'Z')));
        const auto closing = client->Receive();
        ASSERT_TRUE(closing) << size;
        EXPECT_EQ(closing->opcode, WebSocketClient::kClose) << size;
        EXPECT_EQ(closing->closeCode, 1009) << size;
    }
    // A new compressed connection is served afterwards, so the refused messages have not harmed
    // the server or its later inflating.
    auto client = Open(true);
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->SendCompressed("GetAPIVersion"));
    EXPECT_THAT(ReceiveText(*client), StartsWith("GetAPIVersion||0||"));
}

TEST_P(WebSocketServer, StopClosesOpenConnectionsWithTheirPartialMessages) {
    auto idle = Open();
    auto partial = Open(true);
    ASSERT_TRUE(idle && partial);
    // Not marked final, so the server is left holding 5000 bytes of a message that never ends.
    ASSERT_TRUE(partial->SendFrame(WebSocketClient::kText, false, std::string(5000, 'P')));
    // An answered request shows that the server is at work when Stop() is called.
    ASSERT_TRUE(idle->SendText("GetAPIVersion"));
    EXPECT_THAT(ReceiveText(*idle), StartsWith("GetAPIVersion||0||"));
    server.Server().Stop();
    EXPECT_EQ(server.Server().ExitCode(), 0);
    // Neither client has sent a close frame: the end of both connections must come from the
    // server's stop.
    EXPECT_TRUE(idle->Stream().WaitForEnd());
    EXPECT_TRUE(partial->Stream().WaitForEnd());
}

INSTANTIATE_TEST_SUITE_P(Transports, WebSocketServer,
                         ::testing::Values(Transport::Tls, Transport::Plain),
                         ::testing::PrintToStringParamName());

}  // namespace
