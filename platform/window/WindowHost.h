#pragma once

#include <cstdint>
#include <memory>

#include "base/CString.h"
#include "base/ScopedInstall.h"
#include "window/WindowState.h"

namespace platform {

class MessageQueue;

// A key the user pressed, as a host reports it.
struct KeyInput {
    UINT vk = 0;
    bool alt = false;
    bool shift = false;
    bool control = false;
    CString text;             // the characters it types, if any
    bool dropDown = false;    // it went to an open drop-down list, which takes Enter, Esc and Tab
    std::uint64_t token = 0;  // the host's own reference, handed back with PassKey
};

// The user's input to one window, as a host hands it to the window's loop.
struct InputEvent {
    enum class Type {
        MouseDown,     // a left-button press on a control (it passes the key filter first)
        Click,         // a button was clicked (its press was reported as MouseDown, observeOnly)
        Key,           // a key press; goes through the key filter, then to the control
        Focus,         // the user moved the focus to the control
        EditChanged,   // the user changed the text of an edit to `text`; `sequence` numbers it
        EditMaxText,   // the user typed past an edit's limit
        ComboChosen,   // the user chose item `value` of a combo box
        ListSelected,  // the user selected row `value` of a list view
        Check,         // the user set a check box or radio button to `value`
        Close,         // the user asked to close the window
        BoxAnswer,     // the user answered a message box with `value`
    };
    static InputEvent Of(Type type, int control = -1) {
        InputEvent event;
        event.type = type;
        event.control = control;
        return event;
    }

    Type type = Type::Click;
    int control = -1;  // index of the control
    int value = 0;
    bool observeOnly = false;  // MouseDown: the host lets the control handle the press itself
    std::uint64_t sequence = 0;
    CString text;
    KeyInput key;
};

// How a host reaches the loop of a window's thread. Copyable; usable from any thread.
struct WindowLink {
    WindowId id = 0;
    std::shared_ptr<MessageQueue> queue;

    void Post(InputEvent event) const;
};

// Shows the windows of the layer to the user and reports the user's input. The layer calls it on
// the thread that owns the window (the thread of its DoModal); a host that draws on another
// thread copies what it needs.
//
// An edit's text can change on both sides at once: the host numbers the user's edits, and an
// update whose ControlState::editSeq is below the host's last number was made before the model
// took that edit, so the host keeps its own text.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    virtual void Create(const WindowLink& link, const WindowUpdate& initial) = 0;
    virtual void Update(const WindowUpdate& update) = 0;
    // The window became visible for the first time (after the update that showed it).
    virtual void Shown(WindowId /*id*/) {}
    virtual void Destroy(WindowId id) = 0;
    // A key that the window's key filter let through: the control with the focus takes it.
    virtual void PassKey(WindowId id, const KeyInput& key) = 0;
};

// The host of the process (none: DoModal returns -1 and MessageBox answers IDOK at once).
WindowHost* CurrentWindowHost();
// Installs a host and routes MessageBox through the layer while one is installed.
void SetWindowHost(WindowHost* host);

// SetWindowHost that returns the host it replaces.
WindowHost* ExchangeWindowHost(WindowHost* host);

using ScopedWindowHost = ScopedInstall<WindowHost*, &ExchangeWindowHost>;

}  // namespace platform
