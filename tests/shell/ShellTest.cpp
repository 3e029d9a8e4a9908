// The application shell in-process on a desktop of the test's own (Xvfb with the trayer tray
// host, Qt's xcb platform): the tray icon and its menu, the version window, the server it starts,
// the ways it ends, the certificate script, and a desktop without a tray host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "qt/HostProbe.h"
#include "qt/QtWindowHost.h"
#include "qt/TrayNotifyIcon.h"
#include "session/ATMUtility.h"
#include "shell/PostMainApp.h"
#include "support/CertificateFolder.h"
#include "support/CurlClient.h"
#include "support/InProcessShell.h"
#include "support/LoopbackPorts.h"
#include "support/ServerFixture.h"
#include "window/HeadlessHost.h"

using shell_test::Desktop;
using shell_test::Eventually;
using shell_test::OnGui;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr int kVersionWindow = 211;
const CString kVersionText = u"版本號1.2603.30.1@20260330:1100";

// One run of the application, from a program folder of its own (no certificate script unless a
// test writes one), serving on free ports with the shared certificates.
class Shell : public ::testing::Test {
protected:
    Shell() {
        options.server = TestServerOptions();
        options.programFolder = programFolder.Path();
    }

    void Run(const std::function<void()>& driver) {
        CPOSTMainApp application(shell_test::Gui(), tray, options);
        app = &application;
        auto state = std::make_unique<CATMUtility>();
        shell_test::RunWithDriver(application, *state, driver);
        state.reset();  // the teardown, after the server thread has ended
        app = nullptr;
    }

    // The tray icon, once it is docked in the tray host.
    bool TrayIconDocked() const {
        return Eventually([this] { return tray.IsShown() != FALSE; }) &&
               VirtualDesktop::WaitFor([] { return Desktop().DockedIcons(getpid()) == 1; });
    }
    // The version window while it is shown, or 0.
    platform::WindowId VersionWindow() const { return probe.FindShown(kVersionWindow); }
    CString VersionLabel(platform::WindowId id) const {
        return probe.Text(id, 1073).value_or(u"(no label)");
    }
    void TrayCommand(int position) {
        OnGui([&] { EXPECT_TRUE(tray.ChooseMenuItem(static_cast<std::size_t>(position))); });
    }
    std::string Post(const std::string& scheme, const std::string& request) {
        CurlClient client(RunningServer::CaFile());
        const std::string url = scheme + "://127.0.0.1:" + std::to_string(app->ServerPort()) + "/";
        return client.Post(url, request).body;
    }

    platform::DebugCapture trace;
    platform::QtWindowHost windows;
    platform::ScopedWindowHost useWindows{windows};
    platform::HostProbe probe{windows};
    CTrayNotifyIcon tray;
    TemporaryFolder programFolder;
    ShellOptions options;
    CPOSTMainApp* app = nullptr;
};

TEST_F(Shell, TrayIconMenuVersionWindowAndServer) {
    Run([&] {
        ASSERT_TRUE(TrayIconDocked());
        std::optional<platform::TrayShown> shown;
        OnGui([&] { shown = tray.Shown(); });
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->tooltip, CString(u"瀚岳儲匯Vextal多瀏覽器元件"));
        EXPECT_TRUE(shown->hasPicture);
        EXPECT_EQ(shown->menuTitle, CString(u"關於瀚岳儲匯Vextal元件"));
        EXPECT_THAT(shown->items, ElementsAre(CString(u"Vextal元件版本"), CString(u"關閉元件")));
        EXPECT_EQ(shown->defaultItem, 0U) << "bold, and the double-click";
        ASSERT_GT(app->ServerPort(), 0);
        EXPECT_EQ(Post("https", "Echo_Echo"), "XHR_ECHO_OK");
        EXPECT_THAT(Post("http", "GetAPIVersion"), testing::StartsWith("GetAPIVersion||0||"));
        EXPECT_EQ(VersionWindow(), 0U) << "hidden from the start";
        EXPECT_THAT(Desktop().ShownWindows(getpid()), Not(testing::Contains("元件資訊")));

        TrayCommand(0);  // "Vextal元件版本"
        ASSERT_TRUE(probe.WaitUntil([&] { return VersionWindow() != 0; }));
        platform::WindowId id = VersionWindow();
        EXPECT_EQ(VersionLabel(id), kVersionText);
        EXPECT_TRUE(VirtualDesktop::WaitFor([] {
            return testing::Value(Desktop().ShownWindows(getpid()), testing::Contains("元件資訊"));
        })) << "on the screen";
        EXPECT_THAT(Desktop().ResizableWindows(getpid()), testing::Contains("元件資訊"))
            << "a sizing border";
        EXPECT_TRUE(probe.Click(id, 1072));
        ASSERT_TRUE(probe.WaitUntil([&] { return VersionWindow() == 0; })) << "its button hides it";

        OnGui([&] { EXPECT_TRUE(tray.DoubleClick()); });
        ASSERT_TRUE(probe.WaitUntil([&] { return VersionWindow() != 0; }));
        id = VersionWindow();
        EXPECT_EQ(VersionLabel(id), kVersionText);
        EXPECT_TRUE(probe.PressKey(id, 0, VK_RETURN));
        ASSERT_TRUE(probe.WaitUntil([&] { return VersionWindow() == 0; })) << "Enter hides it too";
        EXPECT_GT(app->ServerPort(), 0) << "still serving";

        TrayCommand(1);  // "關閉元件"
    });
    EXPECT_EQ(ConnectToLoopback(options.server.ports[0]), -1) << "the server has stopped";
    const std::string traces = trace.Text();
    const auto exit = traces.find("RUZO WebSocket Service: Main: Exit");
    ASSERT_NE(exit, std::string::npos);
    EXPECT_LT(traces.find("RUZO WebSocket Service: Main: Entry\n"), exit);
    EXPECT_GT(traces.find("Call IFD_DisConnectReader\n", exit), exit)
        << "the session state is torn down after the server thread";
}

// Esc in the version window, SIGTERM and SIGINT end the application as its menu does.
TEST_F(Shell, EscapeAndTheStopSignalsEndIt) {
    const std::function<void()> ends[] = {
        [&] {
            TrayCommand(0);
            ASSERT_TRUE(probe.WaitUntil([&] { return VersionWindow() != 0; }));
            const platform::WindowId id = VersionWindow();
            EXPECT_TRUE(probe.PressKey(id, 0, VK_ESCAPE));
        },
        [] { kill(getpid(), SIGTERM); },
        [] { kill(getpid(), SIGINT); },
    };
    for (const auto& end : ends) {
        std::atomic<bool> ended{false};
        Run([&] {
            ASSERT_TRUE(TrayIconDocked());
            ASSERT_GT(app->ServerPort(), 0);
            end();
            ended = VirtualDesktop::WaitFor([&] { return app->ServerPort() < 0; });
        });
        EXPECT_TRUE(ended.load()) << "ended before the driver closed it";
    }
}

// When the tray host goes and another comes, the icon docks there again.
TEST_F(Shell, IconComesBackWhenTheTrayHostRestarts) {
    Run([&] {
        ASSERT_TRUE(TrayIconDocked());
        Desktop().StopTrayHost();
        ASSERT_TRUE(Desktop().StartTrayHost());
        EXPECT_TRUE(VirtualDesktop::WaitFor([] { return Desktop().DockedIcons(getpid()) == 1; }));
    });
}

// With every port taken the application keeps its icon and runs without a server.
TEST_F(Shell, NoPortLeavesTheIconWithoutAServer) {
    std::vector<std::unique_ptr<PortHolder>> taken;
    for (const int port : options.server.ports) {
        taken.push_back(std::make_unique<PortHolder>(port));
    }
    Run([&] {
        ASSERT_TRUE(TrayIconDocked());
        EXPECT_EQ(app->ServerPort(), -1);
    });
    EXPECT_THAT(trace.Text(), HasSubstr("RUZO WebSocket Service: Main: Exit"));
}

// The certificate script runs, without arguments, and is waited for before there is an icon or a
// server.
TEST_F(Shell, CertificateScriptIsWaitedForBeforeTheIconAndTheServer) {
    const std::filesystem::path marks = programFolder.Path() / "marks";
    const std::filesystem::path script = programFolder.Path() / "AddCA" / "addcerts.sh";
    std::filesystem::create_directories(script.parent_path());
    std::ofstream(script) << "#!/bin/sh\necho \"started $#\" >> " << marks
                          << "\nsleep 0.5\necho ended >> " << marks << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const auto read = [&] {
        std::ifstream in(marks);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Run([&] {
        ASSERT_TRUE(VirtualDesktop::WaitFor([&] { return !read().empty(); }));
        EXPECT_EQ(read(), "started 0\n") << "no arguments";
        EXPECT_EQ(app->ServerPort(), -1) << "not before the script has ended";
        EXPECT_FALSE(tray.IsShown());
        ASSERT_TRUE(TrayIconDocked());
        EXPECT_EQ(read(), "started 0\nended\n");
        EXPECT_GT(app->ServerPort(), 0);
    });
}

// Without a tray host the icon is tried three times, 5,000 ms apart, the user is told, and the
// application ends without a server.
TEST_F(Shell, WithoutATrayHostItTellsTheUserAndEndsWithoutAServer) {
    Desktop().StopTrayHost();
    // Qt learns that the tray has gone from the X server's events.
    ASSERT_TRUE(probe.WaitUntil([] { return CTrayNotifyIcon::TrayHostAvailable() == FALSE; }));
    platform::VirtualClock clock;
    {
        const platform::ScopedClock useClock(clock);
        platform::HeadlessHost boxes;  // answers the box at once
        CPOSTMainApp application(shell_test::Gui(), tray, options);
        CATMUtility state;
        application.InitInstance(state);
        ASSERT_EQ(boxes.MessageBoxes().size(), 1U);
        const platform::MessageBoxRequest& box = boxes.MessageBoxes()[0].request;
        EXPECT_EQ(box.text, u"產生元件Tray icon失敗，請重新啟動");
        EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
        EXPECT_THAT(boxes.ShownTemplates(), Not(testing::Contains(kVersionWindow)));
    }
    EXPECT_THAT(clock.Sleeps(),
                ElementsAre(std::chrono::milliseconds(5000), std::chrono::milliseconds(5000),
                            std::chrono::milliseconds(5000)));
    EXPECT_THAT(trace.Text(), Not(HasSubstr("RUZO WebSocket Service:\n"))) << "no server";
    EXPECT_EQ(ConnectToLoopback(options.server.ports[0]), -1);
    EXPECT_FALSE(tray.IsShown());
    ASSERT_TRUE(Desktop().StartTrayHost());
}

}  // namespace
