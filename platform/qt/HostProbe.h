#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/CString.h"
#include "base/MessageBox.h"
#include "gdi/WinTypes.h"
#include "window/WindowMessages.h"
#include "window/WindowState.h"

namespace platform {

class QtWindowHost;

// What the Qt host shows, and a user's input to it, without a Qt type: for the tests of the Qt
// host and the shell, and for a driver of the running service. Every call may come from any
// thread; it runs on the GUI thread (waiting for it) and sees what the GUI thread has taken so far.
// Input goes to the control's Qt widget as a user's would (mouse press and release, key press
// and release, the user's choice in a combo box, the window's close request), so it takes the
// same path to the dialog's loop as the user's.
class HostProbe {
public:
    struct Window {
        WindowId id = 0;
        int templateId = 0;
        bool visible = false;
    };

    explicit HostProbe(QtWindowHost& host);

    // The open dialog windows, oldest first; the newest visible window of a template (0: none).
    std::vector<Window> Windows() const;
    WindowId FindShown(int templateId) const;

    // A control's text and visibility as the window's model last sent them (none: no such
    // window or control).
    std::optional<CString> Text(WindowId id, int controlId) const;
    std::optional<bool> Visible(WindowId id, int controlId) const;
    // What a control shows only as a picture (an on-screen key's caption, a code picture's
    // digits), in builds with the test hooks; and the first visible control that shows `text` so
    // (0: none).
    std::optional<CString> PictureText(WindowId id, int controlId) const;
    int FindShowing(WindowId id, const CString& text) const;

    // False when the window or control is not there (or not shown).
    bool Click(WindowId id, int controlId);
    // A key to the control's widget (controlId 0: the window itself): '0'-'9', 'A'-'Z' (typed
    // as lower case), VK_RETURN, VK_ESCAPE, VK_TAB, VK_BACK, VK_SPACE.
    bool PressKey(WindowId id, int controlId, UINT virtualKey);
    bool Choose(WindowId id, int controlId, int item);
    bool Close(WindowId id);

    // Every message box shown so far, oldest first (caption, text, type); the open box answered
    // with the button of IDOK, IDCANCEL, IDYES, IDNO or IDRETRY (false: no open box or button).
    std::vector<MessageBoxRequest> MessageBoxes() const;
    bool HasOpenBox() const;
    bool AnswerMessageBox(int result);

    // Waits until the condition holds, handling the GUI's events meanwhile when called on the
    // GUI thread; false after the time-out.
    bool WaitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    QtWindowHost& host_;
};

}  // namespace platform
