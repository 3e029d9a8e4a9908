/*
 * Holds the process-wide host pointer and ties MessageBox to it: installing a host routes boxes
 * through the layer, and clearing it removes that handler.
 */
#include "window/WindowHost.h"

#include <atomic>

#include "base/MessageBox.h"
#include "window/LayerMessageBox.h"

namespace platform {
namespace {

std::atomic<WindowHost*>& Installed() {
    static std::atomic<WindowHost*> host{nullptr};
    return host;
}

}  // namespace

WindowHost* CurrentWindowHost() {
    return Installed().load();
}

void SetWindowHost(WindowHost* host) {
    Installed().store(host);
    if (host != nullptr) {
        // No owner is passed, so RunMessageBox uses the calling thread's innermost modal window.
        SetMessageBoxHandler(
            [](const MessageBoxRequest& request) { return RunMessageBox(request, nullptr); });
    } else {
        SetMessageBoxHandler(nullptr);
    }
}

WindowHost* ExchangeWindowHost(WindowHost* host) {
    WindowHost* const previous = CurrentWindowHost();
    SetWindowHost(host);
    return previous;
}

}  // namespace platform
