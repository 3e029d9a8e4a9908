// The library's log at all its levels shows no credential: its parser spells out each header
// value a character a line, and the characters of credential headers are masked.
#include "server/ServerLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/RawHttp.h"
#include "support/ServerFixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The characters the parser lines of a log spell out, in order.
std::string SpelledOut(const std::string& log) {
    std::istringstream lines(log);
    std::string spelled;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t quote = line.find("WSI_TOK_(");
        // When the first search fails, `quote` is npos and this search from there fails too. The
        // character stands three places after the bracket: in "WSI_TOK_(26) 'x'" the bracket is at
        // 11 and x at 14. A line that ends at the quote mark is skipped.
        const std::size_t start = line.find(") '", quote);
        if (quote != std::string::npos && start != std::string::npos && start + 3 < line.size()) {
            spelled += line[start + 3];
        }
    }
    return spelled;
}

TEST(ServerLog, CredentialHeadersAreMaskedAtEveryLevel) {
    ServerOptions options = TestServerOptions();
    // 63 sets the six lowest bits of the library's level mask, LLL_PARSER among them; without that
    // one no header value is spelled out.
    options.logLevel = 63;
    RunningServer server(options);
    ASSERT_GT(server.Port(), 0);
    auto stream = LoopbackStream::Connect(server.Port(), LoopbackStream::Transport::Plain);
    ASSERT_TRUE(stream);
    ::testing::internal::CaptureStderr();
    // No ASSERT stands between the start and the end of the capture: its early return would leave
    // stderr redirected. The outcome is kept in `sent` and checked afterwards.
    const bool sent = stream->Send(
        "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: session=q7Kw2cookie\r\n"
        "Authorization: Basic q7Kw2auth\r\nProxy-Authorization: Basic q7Kw2proxy\r\n"
        "User-Agent: log-test-agent\r\nContent-Length: 9\r\n\r\nEcho_Echo");
    const auto response = sent ? ReadResponse(*stream) : std::nullopt;
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "XHR_ECHO_OK");
    const std::string spelled = SpelledOut(log);
    // The control: were nothing spelled out, the absence of the secrets would prove nothing.
    EXPECT_THAT(spelled, HasSubstr("log-test-agent")) << "the parser spells out header values";
    // `spelled` catches a value written a character a line, `log` one written whole.
    for (const char* secret : {"q7Kw2cookie", "q7Kw2auth", "q7Kw2proxy"}) {
        EXPECT_THAT(spelled, Not(HasSubstr(secret)));
        EXPECT_THAT(log, Not(HasSubstr(secret)));
    }
}

TEST(ServerLog, OnlyTheCharacterOfACredentialHeaderIsMasked) {
    const std::string cookie = "WSI_TOK_(" + std::to_string(WSI_TOKEN_HTTP_COOKIE) + ") 'x'\n";
    const std::string agent = "WSI_TOK_(" + std::to_string(WSI_TOKEN_HTTP_USER_AGENT) + ") 'x'\n";
    // Only a parser line of a credential header changes, and only in its character. The cookie
    // line at another level stays as it is, and so do the last three, which are cut short or carry
    // no number: masking must not reach past the end of a line or fail on it.
    const struct {
        int level;
        std::string line;
        std::string written;
    } cases[] = {
        {LLL_PARSER, cookie, "WSI_TOK_(" + std::to_string(WSI_TOKEN_HTTP_COOKIE) + ") '*'\n"},
        {LLL_PARSER, agent, agent},
        {LLL_NOTICE, cookie, cookie},
        {LLL_PARSER, "WSI_TOK_(", "WSI_TOK_("},
        {LLL_PARSER, "WSI_TOK_(26) '", "WSI_TOK_(26) '"},
        {LLL_PARSER, "WSI_TOK_(x) 'y'\n", "WSI_TOK_(x) 'y'\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskedLogLine(c.level, c.line), c.written) << c.line;
    }
}

}  // namespace
