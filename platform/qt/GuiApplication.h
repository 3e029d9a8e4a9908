#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "gdi/Bitmap.h"

namespace platform {

// Whether the application takes SIGINT and SIGTERM over (the service) or leaves them as they are
// (tools and test programs).
enum class StopSignals { Take, Leave };

// The GUI of the process on its main thread: the Qt application (on the platform Qt picks from
// the environment), the stop signals as events, and waits that keep the windows alive. Closing
// the last window does not end anything: the application decides when it ends. Construct it
// first in main; every call but WakeUp belongs on that thread.
class GuiApplication {
public:
    GuiApplication(int& argc, char** argv, StopSignals stop = StopSignals::Take);
    ~GuiApplication();
    GuiApplication(const GuiApplication&) = delete;
    GuiApplication& operator=(const GuiApplication&) = delete;

    // Calls the handler on the GUI thread for each SIGINT or SIGTERM (while the GUI's events are
    // handled); they no longer end the process.
    void OnStopSignal(std::function<void()> handler);

    // The icon of every window (a PNG or JPEG image).
    void SetWindowIcon(std::string_view image);

    // Handles the GUI's events until done() holds; done() is asked again after each WakeUp.
    void ProcessEventsUntil(const std::function<bool()>& done);
    // The same with a time-out: false when done() still fails after it.
    bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // From any thread.
    void WakeUp();
    // Runs the call on the GUI thread and waits for it; from any thread.
    void RunOnGui(const std::function<void()>& call);

    // What the primary screen shows (a null picture without one).
    Bitmap GrabScreen() const;

    class Core;

private:
    std::unique_ptr<Core> core_;
};

}  // namespace platform
