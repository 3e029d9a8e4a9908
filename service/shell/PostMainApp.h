#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/SessionLock.h"
#include "gdi/WinTypes.h"
#include "server/RequestServer.h"

class CATMUtility;
class CTrayNotifyIcon;

namespace platform {
class GuiApplication;
class MessageQueue;
}  // namespace platform

struct ShellOptions {
    // The request server's ports, TLS files and log level (its thread hooks are the shell's).
    ServerOptions server;
    // The folder of "AddCA/addcerts.sh"; empty: the executable's.
    std::filesystem::path programFolder;
    // Called on the GUI thread once this process holds the instance lock, before the certificate
    // script; a second instance never calls it.
    std::function<void()> firstInstanceStarted;
};

// The application: one instance per user session, the certificate script, the version window
// with the tray icon on the GUI thread, the request server on a thread of its own, and the stop.
//
// Threads: the GUI thread (the caller of InitInstance) runs the version window, the tray icon and
// the drawing of every window; the server thread runs the server and every command, whose
// dialogs run their modal loops there. The session state is used by the server thread only, and
// InitInstance returns only once that thread has ended.
class CPOSTMainApp {
public:
    static constexpr char kInstanceName[] = "POSTKESTRLRUNNING";

    CPOSTMainApp(platform::GuiApplication& gui, CTrayNotifyIcon& trayIcon,
                 ShellOptions options = {});
    ~CPOSTMainApp();
    CPOSTMainApp(const CPOSTMainApp&) = delete;
    CPOSTMainApp& operator=(const CPOSTMainApp&) = delete;

    // Runs the application to its end and returns FALSE. A second instance of the session
    // returns at once. Otherwise: the options' first-instance call, the certificate script, then
    // the version window until the application is closed (tray command 40003, Esc in the version
    // window, Close), then the server's stop: the stop flag set, the open dialogs of a running
    // command ended through their cancel path, and the GUI's events handled until the server thread
    // has ended.
    BOOL InitInstance(CATMUtility& state);

    // Ends the application as the tray's close command does; any thread. The stop signals come
    // here.
    void Close();

    // The port served, or -1 while no server serves. Any thread.
    int ServerPort() const { return port_.load(); }
    // Whether this process holds the instance lock of the session.
    bool IsFirstInstance() const;

private:
    void RunAddCertsScript() const;
    int MainDialogThreadProc(CATMUtility& state);
    void StartServer(CATMUtility& state);
    // Stops the server; when its thread has not ended within a few seconds, ends the process
    // with status 0.
    void StopServer();
    // Serves this thread's events until the server thread has ended or the deadline has passed;
    // true when it has ended.
    bool WaitForServerThread(std::chrono::steady_clock::time_point deadline);

    platform::GuiApplication& gui_;
    CTrayNotifyIcon& trayIcon_;
    ShellOptions options_;
    std::shared_ptr<platform::MessageQueue> guiQueue_;
    std::optional<platform::SessionLock> instanceLock_;
    std::unique_ptr<RequestServer> server_;
    std::shared_ptr<platform::MessageQueue> serverQueue_;  // the server thread's; set as it starts
    std::atomic<bool> serverEnded_{true};
    std::atomic<int> port_{-1};
};
