// TLS connections held to the limits of plain ones: silent ones are closed like silent plain
// ones, and ones whose peer has gone are closed without further writes. Real TLS on loopback.
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/RawHttp.h"
#include "support/ServerFixture.h"

namespace {

using namespace std::chrono_literals;
using Transport = LoopbackStream::Transport;

// The CPU time of this process, whose only busy thread is the server's while the test waits.
std::chrono::nanoseconds ProcessCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::size_t OpenFiles() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Waits until no more files are open than `count`; false when they are not within the patience.
bool OpenFilesBackTo(std::size_t count, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (OpenFiles() > count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class TlsConnections : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(server.Port(), 0); }

    std::unique_ptr<LoopbackStream> Connect(Transport transport, int tlsVersion = 0) {
        return LoopbackStream::Connect(server.Port(), transport, RunningServer::CaFile(),
                                       tlsVersion);
    }

    // A plain client's echo, answered within the time-out.
    bool EchoAnswered(LoopbackStream::Timeout timeout) {
        auto fresh = Connect(Transport::Plain);
        if (!fresh || !fresh->Send(PostRequest("Echo_Echo"))) {
            return false;
        }
        const auto response = ReadResponse(*fresh, timeout);
        return response && response->body == "XHR_ECHO_OK";
    }

    RunningServer server;
};

// Sixteen connections that finish their handshake and send nothing hold every header table; they
// are closed as silent plain ones are, long before the library's step time-out of 180 s, and a
// fresh client waiting meanwhile is answered.
TEST_F(TlsConnections, SilentAfterTheirHandshakeAreClosedAndAFreshClientIsAnswered) {
    std::vector<std::unique_ptr<LoopbackStream>> silent;
    for (int i = 0; i < 16; ++i) {
        silent.push_back(Connect(Transport::Tls));
        ASSERT_TRUE(silent.back());
    }
    EXPECT_TRUE(EchoAnswered(10s));
    for (const auto& stream : silent) {
        EXPECT_TRUE(stream->WaitForEnd(5s));
    }
}

// A client that sends its close_notify and closes at once, as TLS scanners do, leaves the server
// idle, with no connection open, and serving.
TEST_F(TlsConnections, ClosedAtOnceLeaveNothingBehind) {
    struct Case {
        const char* name;
        int version;
        LoopbackStream::Close close;
    };
    const Case cases[] = {
        {"TLS 1.2, reset", TLS1_2_VERSION, LoopbackStream::Close::Reset},
        {"TLS 1.2, close", TLS1_2_VERSION, LoopbackStream::Close::Plain},
        {"TLS 1.3, reset", TLS1_3_VERSION, LoopbackStream::Close::Reset},
        {"TLS 1.3, close", TLS1_3_VERSION, LoopbackStream::Close::Plain},
    };
    ASSERT_TRUE(EchoAnswered(LoopbackStream::kDefaultTimeout));
    const std::size_t openBefore = OpenFiles();
    for (const Case& c : cases) {
        for (int i = 0; i < 8; ++i) {
            auto stream = Connect(Transport::Tls, c.version);
            ASSERT_TRUE(stream) << c.name;
            stream->CloseAtOnce(c.close);
        }
        EXPECT_TRUE(OpenFilesBackTo(openBefore, 3s))
            << c.name << ": " << OpenFiles() << " open, " << openBefore << " before";
        const auto cpuBefore = ProcessCpuTime();
        std::this_thread::sleep_for(2s);
        EXPECT_LT(ProcessCpuTime() - cpuBefore, 100ms) << c.name;
        EXPECT_TRUE(EchoAnswered(LoopbackStream::kDefaultTimeout)) << c.name;
    }
}

}  // namespace
