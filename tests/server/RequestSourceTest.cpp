// Who may drive the server: the Host a request names and the Origin of the page that sent it.
#include "server/RequestSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DebugOutput.h"
#include "support/RawHttp.h"
#include "support/ServerFixture.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using Transport = LoopbackStream::Transport;

// The two origins differ only in the last digit of the port, so a check that compared scheme and
// host alone would let the second one through.
constexpr const char* kListedOrigin = "http://127.0.0.1:39180";
constexpr const char* kUnlistedOrigin = "http://127.0.0.1:39181";

TEST(RequestSource, LoopbackHostsWithOrWithoutAPort) {
    // The name is compared without regard to case, the port may be absent or different from one
    // request to the next, and the IPv6 address stands in brackets.
    for (const char* host :
         {"127.0.0.1", "127.0.0.1:39021", "localhost", "LocalHost:1", "[::1]", "[::1]:39021"}) {
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    }
    for (const char* host : {"attacker.example", "attacker.example:39021", "127.0.0.1.nip.io",
                             "localhost.attacker.example", "127.0.0.2", "127.0.0.1:", "[::1]:x",
                             "localhost:39021:1", "::1", ""}) {
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
    }
}

TEST(RequestSource, OriginMustBeOneOfTheListExactly) {
    // Two spaces part the entries: a split at every single space yields an empty entry between
    // them, which must not make the empty origin below a match.
    const std::string list = "https://ebank.example  http://127.0.0.1:39180";
    for (const char* origin : {"https://ebank.example", "http://127.0.0.1:39180"}) {
        EXPECT_TRUE(IsAllowedOrigin(origin, list)) << origin;
    }
    for (const char* origin :
         {"", "null", "https://ebank.example.attacker", "https://ebank", "http://127.0.0.1:39181",
          "HTTPS://EBANK.EXAMPLE", "https://ebank.example http://127.0.0.1:39180"}) {
        EXPECT_FALSE(IsAllowedOrigin(origin, list)) << origin;
    }
    // Here the origin equals the whole list, yet an empty list holds no entry and so allows
    // nothing.
    EXPECT_FALSE(IsAllowedOrigin("", ""));
}

// Every case runs over TLS and over plain TCP on the same port, with requests written by hand.
class RequestSourceOnTheWire : public ::testing::TestWithParam<Transport> {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no case tries to connect to
    // port 0.
    void SetUp() override { ASSERT_GT(server.Port(), 0); }

    std::unique_ptr<LoopbackStream> Connect() {
        return LoopbackStream::Connect(server.Port(), GetParam(), RunningServer::CaFile());
    }

    // Sends one request and reads its answer; nullopt when none comes.
    std::optional<RawHttpResponse> Exchange(const std::string& request) {
        // The stream lives only as long as this call, so each request has a connection of its own
        // and no answer can belong to an earlier request.
        auto stream = Connect();
        if (!stream || !stream->Send(request)) {
            return std::nullopt;
        }
        return ReadResponse(*stream);
    }

    // `headers` must be empty or whole lines that each end in CRLF, since Content-Length follows
    // directly. The body "GetAPIVersion" gives "Content-Length: 13".
    static std::string Post(const std::string& headers, const std::string& body) {
        return "POST / HTTP/1.1\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    }

    static std::string Handshake(const std::string& headers) { return WebSocketUpgrade(headers); }

    static std::string OriginHeader(const char* origin) {
        return std::string("Origin: ") + origin + "\r\n";
    }

    RunningServer server;
};

TEST_P(RequestSourceOnTheWire, ListedOriginsAndRequestsWithoutOneAreServed) {
    // The last source names neither Host nor Origin: a missing header is no reason to refuse, only
    // one that names a wrong source is.
    for (const std::string& headers : {"Host: 127.0.0.1\r\n" + OriginHeader(kListedOrigin),
                                       std::string("Host: localhost\r\n"), std::string()}) {
        const auto response = Exchange(Post(headers, "GetAPIVersion"));
        ASSERT_TRUE(response) << headers;
        EXPECT_EQ(response->status, 200) << headers;
        EXPECT_THAT(response->body, StartsWith("GetAPIVersion||0||"));
    }
    const auto preflight = Exchange("OPTIONS / HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                    OriginHeader(kListedOrigin) + "\r\n");
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    // The value is a wildcard and not the listed origin: what keeps other origins out is the 403
    // they get, not the value of this header.
    EXPECT_THAT(preflight->head, HasSubstr("access-control-allow-origin: *"));
}

// Refused with 403 and no body, before anything of the request runs; a preflight so refused
// carries no cross-origin headers, so the page's browser sends nothing more.
TEST_P(RequestSourceOnTheWire, OtherOriginsAndHostsAreRefusedAndRunNothing) {
    // The third source puts a listed origin before an unlisted one, so reading only the first
    // Origin header is not enough. The last has a listed origin and the server's real port, and is
    // still refused for its host: both headers must pass.
    const std::vector<std::string> sources = {
        "Host: 127.0.0.1\r\n" + OriginHeader(kUnlistedOrigin),
        "Host: 127.0.0.1\r\n" + OriginHeader("null"),
        "Host: 127.0.0.1\r\n" + OriginHeader(kListedOrigin) + OriginHeader(kUnlistedOrigin),
        "Host: attacker.example\r\n",
        "Host: attacker.example:" + std::to_string(server.Port()) + "\r\n" +
            OriginHeader(kListedOrigin),
    };
    for (const std::string& source : sources) {
        // One capture spans both requests of a source and is read after both answers, so a trace
        // of either one fails the check.
        platform::DebugCapture capture;
        for (const std::string& request :
             {Post(source, "GetAPIVersion"), "OPTIONS / HTTP/1.1\r\n" + source + "\r\n"}) {
            const auto response = Exchange(request);
            ASSERT_TRUE(response) << request;
            EXPECT_EQ(response->status, 403) << request;
            EXPECT_EQ(response->body, "");
            EXPECT_THAT(response->head, HasSubstr("content-length: 0"));
            EXPECT_THAT(response->head, Not(HasSubstr("access-control")));
        }
        EXPECT_THAT(capture.Text(), Not(HasSubstr("GetAPIVersion"))) << source;
    }
}

TEST_P(RequestSourceOnTheWire, WebSocketHandshakeIsRefusedFromOtherOriginsAndHosts) {
    // The control: the same handshake from a listed origin switches protocols, so the 403s below
    // come from the source and not from a malformed upgrade.
    const auto accepted = Exchange(Handshake("Host: 127.0.0.1\r\n" + OriginHeader(kListedOrigin)));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 101);

    for (const std::string& source : {"Host: 127.0.0.1\r\n" + OriginHeader(kUnlistedOrigin),
                                      "Host: attacker.example\r\n" + OriginHeader(kListedOrigin)}) {
        // Exchange() would drop the stream on return; here it must outlive the answer, so that the
        // server's closing of the connection can be seen.
        auto stream = Connect();
        ASSERT_TRUE(stream && stream->Send(Handshake(source)));
        const auto response = ReadResponse(*stream);
        ASSERT_TRUE(response) << source;
        EXPECT_EQ(response->status, 403) << source;
        EXPECT_THAT(response->head, Not(HasSubstr("Sec-WebSocket-Accept")));
        EXPECT_TRUE(stream->WaitForEnd()) << source;
    }
}

// The printed form of each transport becomes part of the test's name, so it must be unique and
// made of characters that GoogleTest takes in names.
INSTANTIATE_TEST_SUITE_P(Transports, RequestSourceOnTheWire,
                         ::testing::Values(Transport::Tls, Transport::Plain),
                         ::testing::PrintToStringParamName());

}  // namespace
