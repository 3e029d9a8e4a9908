// The service: a tray application of the user's desktop session that serves the bank's page on
// loopback until it is closed from its tray menu, or by SIGINT or SIGTERM.
#include <cstdlib>
#include <optional>

#include "qt/GuiApplication.h"
#include "qt/QtWindowHost.h"
#include "qt/TrayNotifyIcon.h"
#include "resources/templates/DialogTemplates.h"
#include "session/ATMUtility.h"
#include "shell/PostMainApp.h"
#ifdef ATM_TEST_HOOKS
#include "driver/DriverHook.h"
#endif

namespace {

// ATM_SERVER_LOG_LEVEL, when set, holds the library's log levels as a number (63 is all).
int LogLevel(int fallback) {
    const char* text = std::getenv("ATM_SERVER_LOG_LEVEL");
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const long level = std::strtol(text, &end, 0);
    return *end == '\0' && level >= 0 && level <= 0xFFFF ? static_cast<int>(level) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const platform::ScopedDialogTemplates templates(resources::ProgramDialogTemplates());
    platform::GuiApplication gui(argc, argv);
    platform::QtWindowHost windows;
    const platform::ScopedWindowHost useWindows(windows);
#ifdef ATM_TEST_HOOKS
    // Started once this process is the session's instance: a second start ends without a word.
    std::optional<DriverHook> driver;
#endif

    // Built in this order and ended in the reverse one: the session state is torn down (the card
    // disconnected with a reset, the context released) once the server thread has ended, and the
    // tray icon goes last.
    CTrayNotifyIcon trayIcon;
    ShellOptions options;
    options.server.logLevel = LogLevel(options.server.logLevel);
#ifdef ATM_TEST_HOOKS
    options.firstInstanceStarted = [&driver, &windows] { driver.emplace(windows); };
#endif
    CPOSTMainApp application(gui, trayIcon, options);
    {
        CATMUtility state;
        application.InitInstance(state);
    }
    return 0;
}
