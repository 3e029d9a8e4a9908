/*
 * Puts up a virtual X desktop and the GuiApplication on the main thread before the first test, and
 * runs an application there while a second thread drives it. The environment registers itself
 * during static initialization but fills its pointers in SetUp, so Desktop() and Gui() may be used
 * only between SetUp and TearDown. OnGui and Eventually hand work to the main thread and need it
 * to be processing events, which RunWithDriver keeps up until the driver has returned.
 */
#include "support/InProcessShell.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "shell/PostMainApp.h"
#include "support/CertificateFolder.h"
#include "window/MessageLoop.h"

namespace shell_test {
namespace {

class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        desktop = std::make_unique<VirtualDesktop>(true);
        ASSERT_EQ(desktop->Problem(), "");
        setenv("DISPLAY", desktop->Display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("XDG_RUNTIME_DIR", session.Path().c_str(), 1);
        // The desktop's own tray (over the session bus) must not take the icon.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("WAYLAND_DISPLAY");
        // Comes after the variables above, because Qt picks its platform and display when the
        // application is created.
        gui = std::make_unique<platform::GuiApplication>(argc, argv);
    }
    void TearDown() override {
        // The application goes first, while the X server it is connected to still runs.
        gui.reset();
        desktop.reset();
    }

    TemporaryFolder session;
    std::unique_ptr<VirtualDesktop> desktop;
    std::unique_ptr<platform::GuiApplication> gui;

private:
    int argc = 1;
    char name[11] = "shell_test";
    // A member, since Qt needs argc and argv for as long as the application lives.
    char* argv[2] = {name, nullptr};
};

DesktopEnvironment* const kEnvironment = [] {
    auto* environment = new DesktopEnvironment;
    ::testing::AddGlobalTestEnvironment(environment);
    return environment;
}();

}  // namespace

VirtualDesktop& Desktop() {
    return *kEnvironment->desktop;
}

platform::GuiApplication& Gui() {
    return *kEnvironment->gui;
}

void OnGui(const std::function<void()>& call) {
    Gui().RunOnGui(call);
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
    return VirtualDesktop::WaitFor(
        [&] {
            bool holds = false;
            OnGui([&] { holds = condition(); });
            return holds;
        },
        patience);
}

void RunWithDriver(CPOSTMainApp& application, CATMUtility& state,
                   const std::function<void()>& driver) {
    std::atomic<bool> driven{false};
    std::thread thread([&] {
        driver();
        driven = true;
        application.Close();
        // Wakes the main thread to look at driven again, which is already set by then.
        Gui().WakeUp();
    });
    application.InitInstance(state);
    // The driver may still wait for the GUI thread.
    Gui().ProcessEventsUntil([&] { return driven.load(); });
    thread.join();
    // The driver's Close holds for later modal runs of the thread until cleared.
    platform::MessageLoop::Current().Queue()->ClearStop();
}

}  // namespace shell_test
