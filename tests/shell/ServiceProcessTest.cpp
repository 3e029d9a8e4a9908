// The service's executable as a person starts it, on a desktop of the test's own (Xvfb, and the
// trayer tray host unless a test goes without): its icon, its server, one instance a session,
// the stop signals, and a desktop without a tray host.
#include "support/ServiceProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>

#include "support/CertificateFolder.h"
#include "support/CurlClient.h"
#include "support/LoopbackPorts.h"
#include "support/ServerFixture.h"
#include "support/VirtualDesktop.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A PC/SC daemon that takes every connection and never answers: a card call of the service
// waits on it for good.
class SilentPcscDaemon {
public:
    explicit SilentPcscDaemon(const std::filesystem::path& socket) : path_(socket.string()) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path_.size() >= sizeof(address.sun_path)) {
            return;
        }
        std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 &&
            (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
             ::listen(fd_, 16) != 0)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SilentPcscDaemon() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    SilentPcscDaemon(const SilentPcscDaemon&) = delete;
    SilentPcscDaemon& operator=(const SilentPcscDaemon&) = delete;

    bool Listening() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

class ServiceRun : public ::testing::Test {
protected:
    void Start(bool trayHost) {
        desktop = std::make_unique<VirtualDesktop>(trayHost);
        ASSERT_EQ(desktop->Problem(), "");
        ASSERT_TRUE(program.Ready());
    }
    std::unique_ptr<ServiceProcess> Launch() {
        return std::make_unique<ServiceProcess>(program, desktop->Display(), session.Path());
    }
    static std::string Post(const std::string& scheme, int port, const std::string& request) {
        CurlClient client(RunningServer::CaFile());
        return client.Post(scheme + "://127.0.0.1:" + std::to_string(port) + "/", request).body;
    }

    std::unique_ptr<VirtualDesktop> desktop;
    ProgramFolder program;
    TemporaryFolder session;
};

TEST_F(ServiceRun, ServesWithItsIconOnceASessionAndEndsCleanlyOnSigterm) {
    Start(true);
    program.UseShippedCertificateScript();
    const auto service = Launch();
    const int port = service->WaitForPort();
    ASSERT_GT(port, 0) << service->Output();
    EXPECT_EQ(Post("https", port, "Echo_Echo"), "XHR_ECHO_OK");
    EXPECT_THAT(Post("http", port, "GetAPIVersion"), testing::StartsWith("GetAPIVersion||0||"));
    const pid_t pid = service->Process().Pid();
    EXPECT_TRUE(VirtualDesktop::WaitFor([&] { return desktop->DockedIcons(pid) == 1; }));
    EXPECT_THAT(desktop->ShownWindows(pid), Not(Contains("元件資訊")))
        << "the version window hides";

    // A second start in the same session ends at once, silently, and leaves the first be.
    const auto second = Launch();
    EXPECT_EQ(second->Process().Wait(seconds(10)), 0);
    EXPECT_THAT(second->Output(), Not(HasSubstr("atm-companion:")));
    EXPECT_TRUE(desktop->ShownWindows(second->Process().Pid()).empty());
    EXPECT_EQ(Post("http", port, "Echo_Echo"), "XHR_ECHO_OK");
    EXPECT_EQ(desktop->DockedIcons(pid), 1);

    ASSERT_TRUE(service->Process().Signal(SIGTERM));
    EXPECT_EQ(service->Process().Wait(seconds(20)), 0);
    EXPECT_EQ(ConnectToLoopback(port), -1);
    EXPECT_EQ(desktop->DockedIcons(pid), 0) << "the icon has gone";
    const std::string traces = service->Trace();
    const auto exit = traces.find("RUZO WebSocket Service: Main: Exit");
    ASSERT_NE(exit, std::string::npos) << traces;
    EXPECT_NE(traces.find("Call IFD_DisConnectReader\n", exit), std::string::npos);

    // The session is free again.
    const auto next = Launch();
    EXPECT_GT(next->WaitForPort(), 0) << next->Output();
    ASSERT_TRUE(next->Process().Signal(SIGINT));
    EXPECT_EQ(next->Process().Wait(seconds(20)), 0);
}

// The levels of the server library's lines in an output: "[<time>] N: ..." is a notice.
std::string LibraryLevels(const std::string& output) {
    std::string levels;
    for (const char level : std::string("EWNIDP")) {
        if (output.find(std::string("] ") + level + ": ") != std::string::npos) {
            levels += level;
        }
    }
    return levels;
}

// The server library logs all its levels to the standard error stream unless
// ATM_SERVER_LOG_LEVEL lowers them.
TEST_F(ServiceRun, TheServerLibraryLogsEveryLevelUnlessToldFewer) {
    Start(true);
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {std::nullopt, "NIDP"},  // no errors or warnings happen here
        {"3", ""},
    };
    for (const auto& [level, expected] : cases) {
        const auto service = std::make_unique<ServiceProcess>(
            program, desktop->Display(), session.Path(),
            std::map<std::string, std::optional<std::string>>{{"ATM_SERVER_LOG_LEVEL", level}});
        const int port = service->WaitForPort();
        ASSERT_GT(port, 0) << service->Output();
        EXPECT_EQ(Post("https", port, "Echo_Echo"), "XHR_ECHO_OK");
        ASSERT_TRUE(service->Process().Signal(SIGTERM));
        EXPECT_EQ(service->Process().Wait(seconds(20)), 0);
        EXPECT_EQ(LibraryLevels(service->Output()), expected) << level.value_or("unset");
    }
}

// A request whose card call never returns holds the server thread; a stop still ends the
// process within a few seconds, with status 0.
TEST_F(ServiceRun, StopEndsTheProcessWhileTheServerThreadIsHeld) {
    Start(true);
    const SilentPcscDaemon daemon(session.Path() / "pcscd.comm");
    ASSERT_TRUE(daemon.Listening());
    const auto service = std::make_unique<ServiceProcess>(
        program, desktop->Display(), session.Path(),
        std::map<std::string, std::optional<std::string>>{{"PCSCLITE_CSOCK_NAME", daemon.Path()}});
    const int port = service->WaitForPort();
    ASSERT_GT(port, 0) << service->Output();
    CurlClient client(RunningServer::CaFile());
    const auto held = client.Send("POST", "http://127.0.0.1:" + std::to_string(port) + "/",
                                  "ConnectReader", {}, 1000);
    EXPECT_EQ(held.error, CURLE_OPERATION_TIMEDOUT) << held.body;

    ASSERT_TRUE(service->Process().Signal(SIGTERM));
    EXPECT_EQ(service->Process().Wait(seconds(10)), 0);
    EXPECT_THAT(service->Output(), HasSubstr("the server did not stop"));
}

// Without a tray host the icon is tried for 15 seconds; then the user is told, no port is
// served, and the process ends once the message is dismissed (here by SIGTERM, through its
// cancel path).
TEST_F(ServiceRun, WithoutATrayHostTellsTheUserAfterThreeAttempts) {
    Start(false);
    const auto service = Launch();
    const pid_t pid = service->Process().Pid();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        VirtualDesktop::WaitFor([&] { return !desktop->ShownWindows(pid).empty(); }, seconds(40)));
    EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(14500));
    EXPECT_THAT(desktop->ShownWindows(pid), Contains("atm-companion")) << "the message box";
    EXPECT_THAT(service->Output(), Not(HasSubstr("serving")));
    EXPECT_THAT(service->Trace(), Not(HasSubstr("RUZO WebSocket Service:\n")));
    ASSERT_TRUE(service->Process().Signal(SIGTERM));
    EXPECT_EQ(service->Process().Wait(seconds(20)), 0);
    EXPECT_THAT(service->Output(), Not(HasSubstr("serving")));
}

}  // namespace
