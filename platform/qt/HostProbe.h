#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/MessageBox.h"
#include "window/WindowHost.h"

namespace platform {

class QtWindowHost;

// Stands in front of the Qt host for a driver: it passes every call on, keeps a copy of what the
// windows show (read from the model, from any thread), and delivers input to a window's Qt
// widgets on the GUI thread, so that it takes the user's path through the host. Windows are
// named by template: the newest visible one of that template.
class HostProbe final : public WindowHost {
public:
    using Timeout = std::chrono::milliseconds;

    explicit HostProbe(QtWindowHost& host);
    ~HostProbe() override;
    HostProbe(const HostProbe&) = delete;
    HostProbe& operator=(const HostProbe&) = delete;

    void Create(const WindowLink& link, const WindowUpdate& initial) override;
    void Update(const WindowUpdate& update) override;
    void Shown(WindowId id) override;
    void Destroy(WindowId id) override;
    void PassKey(WindowId id, const KeyInput& key) override;

    // Reads. The templates of the visible dialogs, oldest first; one control of the newest
    // dialog of a template; every box shown so far, oldest first.
    std::vector<int> ShownTemplates() const;
    std::optional<ControlState> Control(int templateId, int controlId) const;
    std::vector<MessageBoxRequest> Boxes() const;
    // Waits until a dialog of the template is visible, or a box is open.
    bool WaitShown(int templateId, Timeout timeout) const;
    bool WaitBox(Timeout timeout) const;

    // Input, from any thread but the GUI thread. False when the window or control is not there.
    // A click is a left-button press and release on the control's widget; a key goes to the
    // window's focused widget ("Return", "Esc", "Tab", "5", "Alt+X": Qt's key names); a choice
    // picks a combo box item as the user does; closing is the window's close request; an answer
    // presses the open box's button of that result (IDOK, IDCANCEL, IDYES, IDNO, IDRETRY).
    bool Click(int templateId, int controlId);
    bool Key(int templateId, const std::string& key);
    bool Choose(int templateId, int controlId, int item);
    bool Close(int templateId);
    bool Answer(int result);

private:
    struct Window {
        WindowUpdate state;
        bool shown = false;
    };

    // The newest visible dialog of the template, 0 for none; under the lock.
    WindowId Newest(int templateId) const;
    WindowId OpenBox() const;
    // Runs the action on the GUI thread and returns what it returned (false when it did not run
    // within a few seconds).
    bool OnGuiThread(std::function<bool()> action);

    QtWindowHost& host_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<WindowId, Window> windows_;
    std::vector<MessageBoxRequest> boxes_;
};

}  // namespace platform
