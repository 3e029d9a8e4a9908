// The volume of the service's log, on the executable: a flood of requests leaves its standard
// error within the bound of 2 MB a minute, at every level of the server library and at errors and
// warnings only, and the page's card sequence a quiet minute later, on the real card stack, is
// logged whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <thread>

#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/CurlClient.h"
#include "support/DevelopmentPeer.h"
#include "support/LoopbackStream.h"
#include "support/RawHttp.h"
#include "support/ServerFixture.h"
#include "support/ServiceProcess.h"
#include "support/VirtualDesktop.h"

using ::testing::MatchesRegex;

namespace {

using namespace std::chrono_literals;
using std::chrono::seconds;
using std::chrono::steady_clock;

// What pages and local programs may make the service write in any minute.
constexpr std::size_t kBoundOfAMinute = 2'000'000;

// The parser's and the notice lines of a log, in order, without their time stamps: those a
// request writes whatever the timing.
std::vector<std::string> ParserAndNoticeLines(const std::string& log) {
    std::istringstream lines(log);
    std::vector<std::string> kept;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t level = line.find("] ");
        if (line.starts_with("[") && level != std::string::npos &&
            (line.compare(level, 5, "] P: ") == 0 || line.compare(level, 5, "] N: ") == 0)) {
            kept.push_back(line.substr(level + 2));
        }
    }
    return kept;
}

// The first line that tells of dropped lines; empty when there is none.
std::string ToldDrops(const std::string& log) {
    const std::size_t told = log.find(" server log over its budget: ");
    if (told == std::string::npos) {
        return {};
    }
    const std::size_t start = log.rfind('\n', told) + 1;  // 0 when it is the first line
    return log.substr(start, log.find('\n', told) - start);
}

class ServiceLog : public card_rig::StackTest<> {
protected:
    void Start(const std::optional<std::string>& level) {
        desktop = std::make_unique<VirtualDesktop>(true);
        ASSERT_EQ(desktop->Problem(), "");
        ASSERT_TRUE(program.Ready());
        service = std::make_unique<ServiceProcess>(
            program, desktop->Display(), session.Path(),
            std::map<std::string, std::optional<std::string>>{{"ATM_SERVER_LOG_LEVEL", level}});
        port = service->WaitForPort();
        ASSERT_GT(port, 0) << service->Output();
    }

    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }

    // What the service wrote during a flood, and what it may write in that time: the bound of a
    // minute for each minute, or part of one, that the flood took, however slowly the machine
    // served it.
    struct Flood {
        std::string written;
        std::size_t allowed = 0;
    };

    // Runs `flood` on four threads at once.
    Flood Flooded(const std::function<void()>& flood) const {
        const std::size_t before = service->Output().size();
        const auto started = steady_clock::now();
        std::vector<std::future<void>> threads;
        for (int n = 0; n < 4; ++n) {
            threads.push_back(std::async(std::launch::async, flood));
        }
        for (auto& thread : threads) {
            thread.get();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last lines
        const auto minutes =
            std::chrono::duration_cast<std::chrono::minutes>(steady_clock::now() - started) + 1min;
        return {service->Output().substr(before),
                kBoundOfAMinute * static_cast<std::size_t>(minutes.count())};
    }

    // The README's sequence of card commands, each with a connection of its own, as curl sends
    // them; its replies and what the service wrote meanwhile.
    std::pair<std::vector<std::string>, std::string> CardSequence() const {
        const std::string reader = card_rig::kReader0.name;
        const std::string requests[] = {
            "ListReaders||" + DevelopmentPeer().EncryptChallenge("0123456789ABCDEF"),
            "ConnectReader",
            "ConnectCard||" + reader,
            "IssuerId",
            "IssuerAccount",
            "CardAccounts",
            "VerifyPIN||123456FFFFFFFFFF",
            "VerifyPIN||111111FFFFFFFFFF",
            "ConnectCard||" + reader,
            "DisConnectCard||1",
            "DisConnectReader",
        };
        const std::size_t before = service->Output().size();
        std::vector<std::string> replies;
        for (const std::string& request : requests) {
            CurlClient client(RunningServer::CaFile());
            const std::string reply = client.Post(Url(), request).body;
            replies.push_back(reply.substr(0, reply.find("||", reply.find("||") + 2)));
        }
        return {replies, service->Output().substr(before)};
    }

    std::unique_ptr<VirtualDesktop> desktop;
    ProgramFolder program;
    TemporaryFolder session;
    std::unique_ptr<ServiceProcess> service;
    int port = -1;
};

// At the default level, all of them: each request writes about 10 KB of the library's log.
TEST_F(ServiceLog, AFloodStaysWithinTheBoundAndALaterCardSequenceIsLoggedWhole) {
    const card_rig::CardSimulator card(card_rig::kReader0, "postal");
    ASSERT_TRUE(card.Inserted());
    Start(std::nullopt);
    const auto [replies, fresh] = CardSequence();
    EXPECT_EQ(replies.back(), "DisConnectReader||0");
    const std::vector<std::string> whole = ParserAndNoticeLines(fresh);
    ASSERT_GT(whole.size(), 1000u);

    const Flood flood = Flooded([this] {
        CurlClient client(RunningServer::CaFile());  // one kept-alive connection
        for (int n = 0; n < 500; ++n) {
            ASSERT_EQ(client.Post(Url(), "Echo_Echo").body, "XHR_ECHO_OK");
        }
    });
    EXPECT_LE(flood.written.size(), flood.allowed);
    EXPECT_GT(flood.written.size(), kBoundOfAMinute / 8) << "it took the burst";

    std::this_thread::sleep_for(seconds(60));  // a quiet minute
    const auto [laterReplies, later] = CardSequence();
    EXPECT_EQ(laterReplies, replies);
    EXPECT_EQ(ParserAndNoticeLines(later), whole);
    EXPECT_THAT(ToldDrops(service->Output()),
                MatchesRegex("\\[.*\\] W: server log over its budget: [1-9][0-9]+ lines dropped"))
        << "told once a minute after the first drop";
}

// At errors and warnings only, the library writes next to nothing, but each WebSocket that opens
// has its request headers written, up to 4 KB.
TEST_F(ServiceLog, WebSocketHandshakeDumpsStayWithinTheBound) {
    Start("3");
    std::string headers;
    for (const char* name :
         {"User-Agent", "Accept", "Accept-Language", "Accept-Encoding", "Referer", "Cache-Control",
          "Pragma", "If-None-Match", "Range", "Expect", "X-Forwarded-For", "Content-Type"}) {
        headers += std::string(name) + ": " + std::string(250, 'h') + "\r\n";
    }
    const std::string handshake = WebSocketUpgrade("Host: 127.0.0.1\r\n" + headers);
    const Flood flood = Flooded([&] {
        for (int n = 0; n < 250; ++n) {
            auto stream = LoopbackStream::Connect(port, LoopbackStream::Transport::Plain);
            std::string head;
            ASSERT_TRUE(stream && stream->Send(handshake) && stream->ReadUntil("\r\n\r\n", head));
            ASSERT_TRUE(head.starts_with("HTTP/1.1 101")) << head;
        }
    });
    EXPECT_LE(flood.written.size(), flood.allowed);
    EXPECT_GT(flood.written.size(), kBoundOfAMinute / 8) << "it took the burst";
    EXPECT_NE(flood.written.find("\n    user-agent: = " + std::string(250, 'h') + "\n"),
              std::string::npos);
}

}  // namespace
