// TLS connections held to the limits of plain ones: silent ones are closed like silent plain
// ones, ones whose peer has gone are closed without further writes, and ones the service ends or
// whose replies are not taken hold nothing of the server for long. Real TLS on loopback.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support/RawHttp.h"
#include "support/ServerFixture.h"
#include "support/WebSocketClient.h"

namespace {

using namespace std::chrono_literals;
using Transport = LoopbackStream::Transport;

// The time this process's threads have spent running or ready to run, from the scheduler's
// account (/proc/self/task/*/schedstat: nanoseconds on the CPU, then waiting for it). A thread
// that spins is ready all the while, however loaded the machine; one at rest is ready only for
// its brief turns, however slowly the machine serves them. The test's own thread sleeps while it
// is measured.
std::chrono::nanoseconds ReadyTime() {
    std::chrono::nanoseconds total{0};
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long running = 0;
        long long waiting = 0;
        if (schedstat >> running >> waiting) {
            total += std::chrono::nanoseconds(running + waiting);
        }
    }
    return total;
}

// Sleeps for 2 s and gives how many milliseconds of it this process's threads were ready: the
// server at rest is ready for far less than half of it.
long long ReadyMsOfTwoSeconds() {
    const auto before = ReadyTime();
    std::this_thread::sleep_for(2s);
    return std::chrono::duration_cast<std::chrono::milliseconds>(ReadyTime() - before).count();
}

std::size_t OpenFiles() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Waits until no more files are open than `count`; false when they are not by the deadline.
bool OpenFilesBackTo(std::size_t count, std::chrono::steady_clock::time_point deadline) {
    while (OpenFiles() > count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool OpenFilesBackTo(std::size_t count, std::chrono::milliseconds patience) {
    return OpenFilesBackTo(count, std::chrono::steady_clock::now() + patience);
}

// Whether the server has begun to answer on the client's connection within the time-out: more
// bytes wait on its socket, unread, than the session tickets that follow a handshake.
bool ReplyBegun(const LoopbackStream& client, std::chrono::milliseconds timeout) {
    constexpr int kMoreThanTickets = 16384;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int waiting = 0;
    while (ioctl(client.Descriptor(), FIONREAD, &waiting) == 0 && waiting <= kMoreThanTickets) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return waiting > kMoreThanTickets;
}

// The server's end of a client's connection, among this process's sockets; -1 when none is.
int ServerEndOf(const LoopbackStream& client) {
    sockaddr_in clientAddress{};
    sockaddr_in serverAddress{};
    socklen_t size = sizeof(clientAddress);
    getsockname(client.Descriptor(), reinterpret_cast<sockaddr*>(&clientAddress), &size);
    size = sizeof(serverAddress);
    getpeername(client.Descriptor(), reinterpret_cast<sockaddr*>(&serverAddress), &size);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t length = sizeof(local);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            local.sin_family != AF_INET || local.sin_port != serverAddress.sin_port) {
            continue;
        }
        length = sizeof(peer);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_port == clientAddress.sin_port) {
            return fd;
        }
    }
    return -1;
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

    // A TLS connection; with a WebSocket handshake given, switched to the WebSocket protocol.
    std::unique_ptr<LoopbackStream> OpenTls(const std::string& upgrade) {
        auto stream = Connect(Transport::Tls);
        std::string head;
        if (stream && !upgrade.empty() &&
            (!stream->Send(upgrade) || !stream->ReadUntil("\r\n\r\n", head) ||
             !head.starts_with("HTTP/1.1 101"))) {
            return nullptr;
        }
        return stream;
    }

    // A TLS client's "GetAPIVersion", answered within the time-out.
    bool FreshTlsClientAnswered(LoopbackStream::Timeout timeout) {
        const auto start = std::chrono::steady_clock::now();
        auto fresh = Connect(Transport::Tls);
        if (!fresh || !fresh->Send(PostRequest("GetAPIVersion"))) {
            return false;
        }
        const auto left = std::chrono::duration_cast<LoopbackStream::Timeout>(
            timeout - (std::chrono::steady_clock::now() - start));
        const auto response = ReadResponse(*fresh, left);
        return response && response->body.starts_with("GetAPIVersion||0||");
    }

    RunningServer server;
};

// A path on which the service ends a connection: what a client sends, what it is answered, and
// when the service ends the connection after the request.
struct Ending {
    const char* name;
    std::string upgrade;  // a WebSocket handshake, answered before the request is sent; or none
    std::string request;
    int status;  // 0: closed without an answer
    std::chrono::seconds endsAfter;
    int clients;
    bool closeNotify = true;  // false: closed without a close_notify, as a request not served
    std::string again = {};   // sent again every 1.5 s while the fresh client waits; or nothing
};

// How the held clients behave once they have sent their request: read nothing and answer
// nothing, or read the answer and the close_notify and answer it.
enum class Peer { Silent, Polite };

struct EndingCase {
    Ending ending;
    Peer peer;
};

void PrintTo(const EndingCase& c, std::ostream* out) {
    *out << c.ending.name << (c.peer == Peer::Silent ? ", silent peers" : ", polite peers");
}

std::string Request(std::string_view head, std::string_view body = {}) {
    return std::string(head) + "Host: 127.0.0.1\r\n\r\n" + std::string(body);
}

// A request to switch the connection to HTTP/2 in clear text, with a client's settings.
std::string H2cUpgrade() {
    return Request(
        "GET / HTTP/1.1\r\nConnection: Upgrade, HTTP2-Settings\r\nUpgrade: h2c\r\n"
        "HTTP2-Settings: AAMAAABkAAQAoAAAAAIAAAAA\r\n");
}

// An HTTP/2 frame on the connection's own stream (0): length, type, no flags, stream, payload.
std::string Http2Frame(std::uint8_t type, std::string_view payload) {
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::string frame{static_cast<char>(length >> 16), static_cast<char>(length >> 8),
                      static_cast<char>(length), static_cast<char>(type)};
    frame.append(5, '\0');
    return frame.append(payload);
}

// What an HTTP/2 client sends once it has switched: the preface, then its settings (none).
std::string Http2Start() {
    constexpr std::uint8_t kSettings = 0x4;
    return "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n" + Http2Frame(kSettings, "");
}

std::string Http2Ping() {
    constexpr std::uint8_t kPing = 0x6;
    return Http2Frame(kPing, "12345678");
}

const Ending kEndings[] = {
    {"Forbidden", "",
     Request("POST / HTTP/1.1\r\nOrigin: https://foreign.example\r\nContent-Type: text/plain\r\n"
             "Content-Length: 13\r\n",
             "GetAPIVersion"),
     403, 0s, 16},
    {"LengthRequired", "", Request("POST / HTTP/1.1\r\nContent-Type: text/plain\r\n"), 411, 0s, 16},
    {"TooLarge", "",
     Request("POST / HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 2000000\r\n"), 413, 0s,
     16},
    {"BodyDeadline", "",
     Request("POST / HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n", "GetAPI"), 0,
     5s, 16},
    {"GetWithBodyType", "", Request("GET / HTTP/1.1\r\nContent-Type: text/plain\r\n"), 0, 0s, 16},
    {"KeepAliveIdle", "", PostRequest("Echo_Echo"), 200, 5s, 64},
    {"WebSocketOfForeignOrigin", "",
     WebSocketUpgrade("Host: 127.0.0.1\r\nOrigin: https://foreign.example\r\n"), 403, 0s, 16},
    {"WebSocketClosedByItsPeer", WebSocketUpgrade(),
     WebSocketClient::EncodeFrame(WebSocketClient::kClose, true, "\x03\xe8"), 0, 0s, 16},
    {"WebSocketTextNotUtf8", WebSocketUpgrade(),
     WebSocketClient::EncodeFrame(WebSocketClient::kText, true, "GetAPIVersion\xff"), 0, 0s, 16},
    {"Connect", "", Request("CONNECT 127.0.0.1:443 HTTP/1.1\r\n"), 0, 0s, 16, false},
    {"H2cUpgradeThenPings", "", H2cUpgrade() + Http2Start(), 0, 0s, 16, true, Http2Ping()},
};

std::vector<EndingCase> EndingCases() {
    std::vector<EndingCase> cases;
    for (const Ending& ending : kEndings) {
        cases.push_back({ending, Peer::Silent});
        cases.push_back({ending, Peer::Polite});
    }
    return cases;
}

class EndedConnections : public TlsConnections, public ::testing::WithParamInterface<EndingCase> {};

// Sends the same bytes on each of the streams at a fixed period from a thread of its own, for as
// long as it lives.
class Repeater {
public:
    Repeater(const std::vector<std::unique_ptr<LoopbackStream>>& streams, std::string bytes,
             std::chrono::milliseconds period)
        : thread_([&streams, bytes = std::move(bytes), period](const std::stop_token& stop) {
              std::mutex mutex;
              std::condition_variable_any wake;
              std::unique_lock lock(mutex);
              const auto stopped = [&stop] { return stop.stop_requested(); };
              while (!wake.wait_for(lock, stop, period, stopped)) {
                  for (const auto& stream : streams) {
                      stream->Send(bytes);
                  }
              }
          }) {}

private:
    std::jthread thread_;
};

// A connection the service ends is gone at once, whatever its peer does: the service sends its
// close_notify and does not wait for the peer's. Held clients that read nothing take neither a
// header table nor a descriptor of the server, a fresh client is answered, and the server idles;
// clients that read to the end find the answer and the close_notify.
TEST_P(EndedConnections, HoldNothingOfTheServer) {
    const Ending& ending = GetParam().ending;
    const bool polite = GetParam().peer == Peer::Polite;
    const std::size_t openBefore = OpenFiles();
    std::vector<std::unique_ptr<LoopbackStream>> held;
    for (int i = 0; i < ending.clients; ++i) {
        held.push_back(OpenTls(ending.upgrade));
        ASSERT_TRUE(held.back());
        ASSERT_TRUE(held.back()->Send(ending.request));
    }
    const auto ended = std::chrono::steady_clock::now() + ending.endsAfter;
    std::this_thread::sleep_until(ended);
    std::optional<Repeater> again;
    if (!ending.again.empty()) {
        again.emplace(held, ending.again, 1500ms);
    }
    EXPECT_TRUE(FreshTlsClientAnswered(5s));
    again.reset();
    if (polite) {
        for (const auto& stream : held) {
            if (ending.status != 0) {
                const auto response = ReadResponse(*stream, 5s);
                ASSERT_TRUE(response);
                EXPECT_EQ(response->status, ending.status);
            }
            if (ending.closeNotify) {
                EXPECT_TRUE(stream->ReadToCloseNotify(5s));
            } else {
                EXPECT_TRUE(stream->WaitForEnd(5s));
            }
        }
    }
    EXPECT_TRUE(OpenFilesBackTo(openBefore + held.size(), ended + 5s))
        << OpenFiles() << " open, " << openBefore << " before and " << held.size() << " held";
    EXPECT_LT(ReadyMsOfTwoSeconds(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Paths, EndedConnections, ::testing::ValuesIn(EndingCases()),
                         [](const auto& info) {
                             return std::string(info.param.ending.name) +
                                    (info.param.peer == Peer::Silent ? "_Silent" : "_Polite");
                         });

// A reply that its peer does not take holds the connection, and its header table, no longer than
// the keep-alive idle time. A WebSocket refused behind such a reply is gone within the header
// time-out, although its close cannot be written. Each client sends its request once the reply
// before it is stuck: a body's deadline then covers that body alone, not the server reading
// sixteen at once.
TEST_F(TlsConnections, RepliesTheirPeerDoesNotTakeHoldTheServerBriefly) {
    // An unknown word is answered with itself: a reply of 512 kB, about twice what the server's
    // socket, once its buffer is small, and the client's, which reads nothing, take together.
    const std::string word(512 * 1024, 'A');
    struct Case {
        const char* name;
        std::string upgrade;
        std::string first;
        std::string next;  // sent once the reply is stuck
        std::chrono::seconds bound;
    };
    const Case cases[] = {
        {"a POST's reply", "", PostRequest(word), "", 5s},
        {"a WebSocket reply, then text that is not UTF-8", WebSocketUpgrade(),
         WebSocketClient::EncodeFrame(WebSocketClient::kText, true, word),
         WebSocketClient::EncodeFrame(WebSocketClient::kText, true, "\xff"), 2s},
    };
    for (const Case& c : cases) {
        const std::size_t openBefore = OpenFiles();
        std::vector<std::unique_ptr<LoopbackStream>> held;
        for (int i = 0; i < 16; ++i) {
            held.push_back(OpenTls(c.upgrade));
            ASSERT_TRUE(held.back()) << c.name;
            const int serverEnd = ServerEndOf(*held.back());
            ASSERT_GE(serverEnd, 0) << c.name;
            // The server's socket takes little, as one whose peer has read nothing for long.
            const int small = 65536;
            setsockopt(serverEnd, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
            ASSERT_TRUE(held.back()->Send(c.first)) << c.name;
            ASSERT_TRUE(ReplyBegun(*held.back(), 30s)) << c.name;
            ASSERT_TRUE(c.next.empty() || held.back()->Send(c.next)) << c.name;
        }
        // The bound runs from the last reply's start, or from the refusal.
        const auto given = std::chrono::steady_clock::now() + c.bound;
        std::this_thread::sleep_until(given);
        EXPECT_TRUE(FreshTlsClientAnswered(5s)) << c.name;
        EXPECT_TRUE(OpenFilesBackTo(openBefore + held.size(), given + 3s))
            << c.name << ": " << OpenFiles() << " open, " << openBefore << " before and "
            << held.size() << " held";
        EXPECT_LT(ReadyMsOfTwoSeconds(), 1000) << c.name;
    }
}

// Sixteen connections that finish their handshake and send nothing more hold every header table;
// they are closed as silent plain ones are, long before the library's step time-out of 180 s, and
// a fresh client waiting meanwhile is answered. A request to upgrade to HTTP/2 is such a handshake
// too: were the upgrade taken, the library would wait for the peer's preface with no time-out.
TEST_F(TlsConnections, SilentAfterTheirHandshakeAreClosedAndAFreshClientIsAnswered) {
    const std::pair<const char*, std::string> handshakes[] = {
        {"TLS", ""},
        {"TLS, then HTTP/2", H2cUpgrade()},
    };
    for (const auto& [name, upgrade] : handshakes) {
        std::vector<std::unique_ptr<LoopbackStream>> silent;
        for (int i = 0; i < 16; ++i) {
            silent.push_back(Connect(Transport::Tls));
            ASSERT_TRUE(silent.back()) << name;
            ASSERT_TRUE(upgrade.empty() || silent.back()->Send(upgrade)) << name;
        }
        EXPECT_TRUE(EchoAnswered(10s)) << name;
        for (const auto& stream : silent) {
            EXPECT_TRUE(stream->WaitForEnd(5s)) << name;
        }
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
        EXPECT_LT(ReadyMsOfTwoSeconds(), 1000) << c.name;
        EXPECT_TRUE(EchoAnswered(LoopbackStream::kDefaultTimeout)) << c.name;
    }
}

}  // namespace
