// The request server over HTTPS and plain HTTP, with real clients on loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/ServerHost.h"
#include "support/CurlClient.h"
#include "support/RawHttp.h"
#include "support/ServerFixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::StartsWith;

namespace {

using namespace std::chrono_literals;
using Transport = LoopbackStream::Transport;

class HttpServer : public ::testing::Test {
protected:
    explicit HttpServer(const ServerOptions& options = TestServerOptions()) : server(options) {}

    void SetUp() override { ASSERT_GT(server.Port(), 0); }

    std::unique_ptr<LoopbackStream> Connect(Transport transport = Transport::Plain) {
        return LoopbackStream::Connect(server.Port(), transport, RunningServer::CaFile());
    }

    RunningServer server;
};

// Every case runs over HTTPS and over plain HTTP on the same port.
class BothSchemes : public HttpServer, public ::testing::WithParamInterface<std::string> {
protected:
    std::string Url(const std::string& path = "/") const { return server.Url(GetParam(), path); }

    CurlClient client{RunningServer::CaFile()};
};

TEST_P(BothSchemes, EchoIsAnsweredOnAnyPath) {
    for (const std::string path : {"/", "/any/path?with=query"}) {
        const CurlClient::Response response = client.Post(Url(path), "Echo_Echo");
        ASSERT_EQ(response.error, CURLE_OK) << path;
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, "XHR_ECHO_OK");
        EXPECT_THAT(response.headers, ElementsAre(Pair("content-type", "text/html"),
                                                  Pair("access-control-allow-origin", "*"),
                                                  Pair("content-length", "11")));
    }
}

TEST_P(BothSchemes, RequestTextGetsTheDispatchersReply) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ConnectReader||extra", "ConnectReader||1||Incorrect Parameters"},
        {"NoSuchCommand", "NoSuchCommand||99||func_not_support"},
        {"Echo_Echo||1", "Echo_Echo||99||func_not_support"},
        {"", "||function not supported"},
    };
    for (const auto& [request, reply] : cases) {
        const CurlClient::Response response = client.Post(Url(), request);
        EXPECT_EQ(response.status, 200) << request;
        EXPECT_EQ(response.body, reply);
        EXPECT_EQ(response.Header("content-length"), std::to_string(reply.size()));
    }
    const CurlClient::Response version = client.Post(Url("/version"), "GetAPIVersion");
    EXPECT_THAT(version.body, StartsWith("GetAPIVersion||0||1.2603.30.1||"));
    EXPECT_EQ(version.Header("content-length"), std::to_string(version.body.size()));
}

TEST_P(BothSchemes, PreflightIsAnswered204WithCrossOriginHeaders) {
    for (const std::string method : {"OPTIONS", "GET"}) {
        const CurlClient::Response response =
            client.Send(method, Url("/"), {},
                        {"Origin: http://127.0.0.1:39180", "Access-Control-Request-Method: POST",
                         "Access-Control-Request-Private-Network: true"});
        ASSERT_EQ(response.error, CURLE_OK) << method;
        EXPECT_EQ(response.status, 204);
        EXPECT_EQ(response.body, "");
        EXPECT_THAT(
            response.headers,
            ElementsAre(Pair("content-type", "text/html"), Pair("access-control-allow-origin", "*"),
                        Pair("Access-Control-Allow-Credentials", "true"),
                        Pair("Access-Control-Allow-Private-Network", "true"),
                        Pair("content-length", "0")));
    }
}

TEST_P(BothSchemes, KeepAliveConnectionCarriesTwoRequests) {
    const CurlClient::Response first = client.Post(Url(), "Echo_Echo");
    const CurlClient::Response second = client.Post(Url(), "GetAPIVersion");
    const CurlClient::Response preflight = client.Send("OPTIONS", Url());
    EXPECT_EQ(first.body, "XHR_ECHO_OK");
    EXPECT_THAT(second.body, StartsWith("GetAPIVersion||0||"));
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(first.newConnections, 1);
    EXPECT_EQ(second.newConnections, 0);
    EXPECT_EQ(preflight.newConnections, 0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, BothSchemes, ::testing::Values("https", "http"),
                         [](const auto& info) { return info.param; });

// The replies are HTTP/1.1 messages (header names as written, one body per connection), so TLS
// negotiates HTTP/1.1 even with a client that prefers HTTP/2.
TEST_F(HttpServer, HttpsAnswersInHttp11ToAClientOfferingHttp2) {
    CurlClient client(RunningServer::CaFile(), true);
    const CurlClient::Response response = client.Post(server.Url("https"), "Echo_Echo");
    EXPECT_EQ(response.body, "XHR_ECHO_OK");
    EXPECT_EQ(response.httpVersion, CURL_HTTP_VERSION_1_1);
}

TEST_F(HttpServer, TwoConnectionsPostingAtOnceKeepTheirBodiesApart) {
    auto echo = Connect(Transport::Tls);
    auto version = Connect(Transport::Plain);
    ASSERT_TRUE(echo && version);
    const std::string echoRequest = PostRequest("Echo_Echo");
    const std::string versionRequest = PostRequest("GetAPIVersion");
    const std::size_t echoSplit = echoRequest.size() - 4;        // "Echo_" | "Echo"
    const std::size_t versionSplit = versionRequest.size() - 7;  // "GetAPI" | "Version"

    ASSERT_TRUE(echo->Send(echoRequest.substr(0, echoSplit)));
    ASSERT_TRUE(version->Send(versionRequest.substr(0, versionSplit)));
    std::this_thread::sleep_for(50ms);  // both halves reach the server before the rest
    ASSERT_TRUE(echo->Send(echoRequest.substr(echoSplit)));
    ASSERT_TRUE(version->Send(versionRequest.substr(versionSplit)));

    const auto versionReply = ReadResponse(*version);
    const auto echoReply = ReadResponse(*echo);
    ASSERT_TRUE(echoReply && versionReply);
    EXPECT_EQ(echoReply->body, "XHR_ECHO_OK");
    EXPECT_THAT(versionReply->body, StartsWith("GetAPIVersion||0||"));
}

// Such a request gets no answer; it is closed, so that many of them cannot hold every header
// table of the server and starve the requests that follow.
TEST_F(HttpServer, RequestWithContentTypeAndNoBodyIsClosedUnanswered) {
    std::vector<std::unique_ptr<LoopbackStream>> unanswered;
    for (int i = 0; i < 20; ++i) {
        unanswered.push_back(Connect());
        ASSERT_TRUE(unanswered.back());
        ASSERT_TRUE(unanswered.back()->Send(
            "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n\r\n"));
    }
    for (const auto& stream : unanswered) {
        EXPECT_TRUE(stream->WaitForEnd());
        std::string answer;
        EXPECT_FALSE(stream->ReadExactly(1, answer, 0ms));
    }
    CurlClient client;
    EXPECT_EQ(client.Post(server.Url("http"), "Echo_Echo").body, "XHR_ECHO_OK");
}

TEST_F(HttpServer, PostWithoutContentLengthIsRefused411AndClosed) {
    for (const std::string request :
         {"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nEcho_Echo",
          "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
          "9\r\nEcho_Echo\r\n0\r\n\r\n",
          // A length beside a chunked body would read the chunk framing as the request.
          "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 16\r\n"
          "Transfer-Encoding: chunked\r\n\r\nd\r\nGetAPIVersion\r\n0\r\n\r\n",
          "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 9\r\n"
          "Transfer-Encoding: identity\r\n\r\nEcho_Echo"}) {
        auto stream = Connect();
        ASSERT_TRUE(stream);
        ASSERT_TRUE(stream->Send(request));
        const auto response = ReadResponse(*stream);
        ASSERT_TRUE(response) << request;
        EXPECT_EQ(response->status, 411);
        EXPECT_TRUE(stream->WaitForEnd());
    }
}

TEST_F(HttpServer, BodyUpToTheLimitIsTakenAndOneByteMoreRefused413) {
    CurlClient client(RunningServer::CaFile());
    const std::string largest(kMaxRequestBytes, 'A');
    const CurlClient::Response taken = client.Post(server.Url("https"), largest);
    EXPECT_EQ(taken.status, 200);
    EXPECT_EQ(taken.body, largest + "||99||func_not_support");

    const CurlClient::Response refused = client.Post(server.Url("https"), largest + "A");
    EXPECT_EQ(refused.error, CURLE_OK);
    EXPECT_EQ(refused.status, 413);

    auto stream = Connect();
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->Send("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                             std::to_string(kMaxRequestBytes + 1) + "\r\n\r\nEcho"));
    const auto response = ReadResponse(*stream);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 413);
    EXPECT_TRUE(stream->WaitForEnd());
}

TEST_F(HttpServer, ConnectionIsClosedAfterTheReplyWhenTheClientSaysSo) {
    for (const std::string request :
         {"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: "
          "9\r\n\r\nEcho_Echo",
          "POST / HTTP/1.0\r\nContent-Length: 9\r\n\r\nEcho_Echo",
          "OPTIONS / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"}) {
        auto stream = Connect();
        ASSERT_TRUE(stream);
        ASSERT_TRUE(stream->Send(request));
        const auto response = ReadResponse(*stream);
        ASSERT_TRUE(response) << request;
        EXPECT_THAT(response->status, ::testing::AnyOf(200, 204));
        EXPECT_TRUE(stream->WaitForEnd()) << request;
    }
}

// A request's body is due a second after its headers here, so that the test of slow bodies waits
// for that deadline only briefly.
class HttpServerWithShortBodyDeadline : public HttpServer {
protected:
    HttpServerWithShortBodyDeadline() : HttpServer(Options()) {}

    static ServerOptions Options() {
        ServerOptions options = TestServerOptions();
        options.bodyDeadline = 1s;
        return options;
    }
};

// The header pool is 16: connections that hold a table without completing their headers, or
// whose body is not whole soon after their headers, are closed, and an idle keep-alive connection
// gives its table back, so sixteen such connections leave a fresh client answered.
TEST_F(HttpServerWithShortBodyDeadline, SilentSlowAndIdleConnectionsDoNotLockOutAFreshClient) {
    std::vector<std::unique_ptr<LoopbackStream>> idle, silent;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(Connect(Transport::Plain));
        ASSERT_TRUE(idle.back() && idle.back()->Send(PostRequest("Echo_Echo")));
        ASSERT_TRUE(ReadResponse(*idle.back()));
        silent.push_back(Connect(Transport::Tls));  // a TLS handshake, then nothing
        silent.push_back(Connect(Transport::Plain));
    }
    const std::pair<std::string, std::string> slowStarts[] = {
        {"slow headers", "POST / HTTP/1.1\r\nHo"},
        {"slow body", "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\nE"},
    };
    for (const auto& [name, start] : slowStarts) {
        std::vector<std::unique_ptr<LoopbackStream>> slow;
        for (int i = 0; i < 16; ++i) {
            slow.push_back(Connect(Transport::Plain));
            ASSERT_TRUE(slow.back() && slow.back()->Send(start)) << name;
        }
        std::this_thread::sleep_for(200ms);  // every one of them has reached the server

        auto fresh = Connect(Transport::Plain);
        ASSERT_TRUE(fresh && fresh->Send(PostRequest("Echo_Echo"))) << name;
        // The slow ones go on sending a byte now and then while the fresh client waits, far
        // less long than the library's own time-out of 180 seconds.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!fresh->SomethingArrives(250ms) && std::chrono::steady_clock::now() < deadline) {
            for (const auto& stream : slow) {
                stream->Send("s");
            }
        }
        const auto response = ReadResponse(*fresh, 1000ms);
        ASSERT_TRUE(response) << name;
        EXPECT_EQ(response->body, "XHR_ECHO_OK") << name;
        for (const auto& stream : slow) {
            EXPECT_TRUE(stream->WaitForEnd()) << name;
        }
    }
}

// Requests sent back to back in one write: each is framed by its own length, and every answer
// that comes is the right one, in order; the connection may be dropped after any answer, and
// the server goes on serving and stops.
class Pipelined : public HttpServer, public ::testing::WithParamInterface<Transport> {};

TEST_P(Pipelined, EachAnswerFitsItsRequestAndTheServerGoesOn) {
    const std::string version =
        "POST / HTTP/1.1\r\nHost: 127.0.0.1:1\r\nContent-Length: 13\r\n\r\nGetAPIVersion";
    const std::string preflight = "OPTIONS / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string upgrade = WebSocketUpgrade();
    struct Case {
        std::string name;
        std::vector<std::string> requests;
        std::vector<std::string> answers;  // the start of each body; "" for a 204
        std::size_t answeredAtLeast;
        bool closedAfterTheAnswers = false;  // nothing more comes, the connection ends
    };
    const std::vector<Case> cases = {
        {"posts",
         {version, version, PostRequest("Echo_Echo")},
         {"GetAPIVersion||0||", "GetAPIVersion||0||", "XHR_ECHO_OK"},
         1},
        {"preflight, then a post", {preflight, version}, {"", "GetAPIVersion||0||"}, 1},
        {"preflights", {preflight, preflight, preflight}, {"", "", ""}, 3},
        {"post, then a preflight", {version, preflight}, {"GetAPIVersion||0||", ""}, 2},
        {"post, then a WebSocket upgrade", {version, upgrade}, {"GetAPIVersion||0||"}, 1, true},
    };
    for (const Case& c : cases) {
        auto stream = Connect(GetParam());
        ASSERT_TRUE(stream) << c.name;
        std::string all;
        for (const std::string& request : c.requests) {
            all += request;
        }
        ASSERT_TRUE(stream->Send(all));
        std::size_t answered = 0;
        for (const std::string& expected : c.answers) {
            const auto response = ReadResponse(*stream);
            if (!response) {
                break;
            }
            ++answered;
            EXPECT_EQ(response->status, expected.empty() ? 204 : 200) << c.name;
            EXPECT_THAT(response->body, StartsWith(expected)) << c.name;
        }
        EXPECT_GE(answered, c.answeredAtLeast) << c.name;
        if (answered < c.answers.size() || c.closedAfterTheAnswers) {
            EXPECT_TRUE(stream->WaitForEnd()) << c.name;
        }
        if (c.closedAfterTheAnswers) {
            std::string more;
            EXPECT_FALSE(stream->ReadExactly(1, more, 0ms)) << c.name << ": " << more;
        }
    }
    CurlClient client(RunningServer::CaFile());
    EXPECT_EQ(client.Post(server.Url("https"), "Echo_Echo").body, "XHR_ECHO_OK");
    server.Server().Stop();
    EXPECT_EQ(server.Server().ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, Pipelined, ::testing::Values(Transport::Tls, Transport::Plain),
                         ::testing::PrintToStringParamName());

}  // namespace
