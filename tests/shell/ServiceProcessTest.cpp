// The service's executable as a person starts it, on a desktop of the test's own (Xvfb, and the
// trayer tray host unless a test goes without): its icon, its server, one instance a session,
// the stop signals, and a desktop without a tray host.
#include "support/ServiceProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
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
