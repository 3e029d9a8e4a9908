#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

// A desktop of the test's own: an Xvfb server on a display number it picks itself (so tests may
// run side by side), and the trayer tray host on it when asked. Both end with the object.
class VirtualDesktop {
public:
    explicit VirtualDesktop(bool trayHost = true);
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    // Empty when the X server (and the tray host, if asked) is up; otherwise why not.
    const std::string& Problem() const { return problem_; }
    // ":N"
    const std::string& Display() const { return display_; }

    // Starts a tray host and waits until it takes the tray; false when it does not.
    bool StartTrayHost();
    void StopTrayHost();
    // Whether a tray host has the tray of the screen.
    bool TrayTaken() const;

    // The tray icons of the process docked in the tray host.
    int DockedIcons(pid_t pid) const;
    // The titles of the process's top-level windows that are on the screen; of those that a
    // window manager may resize (their size hints do not hold them to one size).
    std::vector<std::string> ShownWindows(pid_t pid) const;
    std::vector<std::string> ResizableWindows(pid_t pid) const;
    // The top-level windows of the screen in stacking order, lowest first.
    std::vector<std::uint32_t> Stacking() const;

    // Waits until the condition holds; false when it has not within the patience.
    template <class Condition>
    static bool WaitFor(Condition condition,
                        std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            Pause();
        }
        return true;
    }

private:
    static void Pause();

    class Connection;

    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> trayHost_;
    std::unique_ptr<Connection> connection_;
    std::string display_;
    std::string problem_;
};
