#include "shell/PostMainApp.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <thread>

#include "base/DebugOutput.h"
#include "base/ExecutableFolder.h"
#include "base/ProgramRun.h"
#include "qt/GuiApplication.h"
#include "qt/TrayNotifyIcon.h"
#include "resources/ResourceData.h"
#include "resources/ShellResources.h"
#include "session/ATMUtility.h"
#include "shell/AboutBox.h"
#include "window/MessageLoop.h"

namespace {

// How long a stop waits for the server thread. A thread that has not ended by then (stuck in a
// library call) is left behind: the process ends without it.
constexpr std::chrono::seconds kServerStopGrace{4};

}  // namespace

CPOSTMainApp::CPOSTMainApp(platform::GuiApplication& gui, CTrayNotifyIcon& trayIcon,
                           ShellOptions options)
    : gui_(gui),
      trayIcon_(trayIcon),
      options_(std::move(options)),
      guiQueue_(platform::MessageLoop::Current().Queue()) {
    gui_.OnStopSignal([this] { Close(); });
}

CPOSTMainApp::~CPOSTMainApp() {
    gui_.OnStopSignal({});
}

BOOL CPOSTMainApp::InitInstance(CATMUtility& state) {
    OutputDebugStringW(u"RUZO WebSocket Service: Main: Entry\n");
    instanceLock_.emplace(kInstanceName);
    if (!IsFirstInstance()) {
        return FALSE;
    }
    if (options_.firstInstanceStarted) {
        options_.firstInstanceStarted();
    }
    RunAddCertsScript();
    if (const auto icon = resources::FindResourceData("ICON", resources::kTrayIcon)) {
        gui_.SetWindowIcon(*icon);
    }
    MainDialogThreadProc(state);
    StopServer();
    guiQueue_->ClearStop();
    return FALSE;
}

bool CPOSTMainApp::IsFirstInstance() const {
    // A lock that cannot be used at all does not keep the service from running.
    return instanceLock_ &&
           instanceLock_->GetState() != platform::SessionLock::State::HeldElsewhere;
}

void CPOSTMainApp::Close() {
    // Ends the version window through its cancel path, or a box the GUI thread shows, and every
    // later modal run of the GUI thread at once.
    guiQueue_->RequestStop();
}

void CPOSTMainApp::RunAddCertsScript() const {
    const std::filesystem::path folder =
        options_.programFolder.empty() ? platform::ExecutableFolder() : options_.programFolder;
    // A script that is missing or cannot be started is passed over, as is what it returns.
    platform::RunProgramAndWait(folder / "AddCA" / "addcerts.sh");
}

int CPOSTMainApp::MainDialogThreadProc(CATMUtility& state) {
    AboutBox box(trayIcon_, [this, &state] { StartServer(state); });
    box.DoModal();
    return 0;
}

void CPOSTMainApp::StartServer(CATMUtility& state) {
    if (server_) {
        return;
    }
    server_ = std::make_unique<RequestServer>(state);
    ServerOptions options = options_.server;
    options.threadStarted = [this] { serverQueue_ = platform::MessageLoop::Current().Queue(); };
    options.threadEnded = [this] {
        serverEnded_ = true;
        gui_.WakeUp();
    };
    serverEnded_ = false;
    const int port = server_->Start(options);
    port_ = port;
    if (port < 0) {
        std::fprintf(stderr,
                     "atm-companion: no port could be served (taken, or the TLS files beside the "
                     "executable are missing or do not open); running without a server\n");
    } else {
        std::fprintf(stderr, "atm-companion: serving 127.0.0.1:%d (HTTPS, HTTP, WebSocket)\n",
                     port);
    }
}

void CPOSTMainApp::StopServer() {
    if (!server_) {
        return;
    }
    server_->RequestStop();
    if (serverQueue_) {
        serverQueue_->RequestStop();
    }
    if (!WaitForServerThread(std::chrono::steady_clock::now() + kServerStopGrace)) {
        std::fprintf(stderr,
                     "atm-companion: the server did not stop within %lld seconds; ending the "
                     "process\n",
                     static_cast<long long>(kServerStopGrace.count()));
        std::_Exit(0);
    }
    server_->Stop();
    server_.reset();
    serverQueue_.reset();
    port_ = -1;
}

bool CPOSTMainApp::WaitForServerThread(std::chrono::steady_clock::time_point deadline) {
    // Wakes this thread's event loop at the deadline, should the server thread not end first.
    const std::jthread waker([this, deadline](const std::stop_token& stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        wake.wait_until(lock, stop, deadline, [] { return false; });
        gui_.WakeUp();
    });
    gui_.ProcessEventsUntil([this, deadline] {
        return serverEnded_.load() || std::chrono::steady_clock::now() >= deadline;
    });
    return serverEnded_.load();
}
