#pragma once

#include "base/CString.h"
#include "base/MessageBox.h"
#include "gdi/DeviceContext.h"
#include "gdi/GdiObjects.h"
#include "gdi/WinTypes.h"
#include "window/WindowMessages.h"

namespace platform {
class WindowModel;
struct ControlState;
}  // namespace platform

// A window of the layer: a dialog, or one of its controls. A CWnd that is not a dialog stands for
// a control only while its dialog's window is open (GetDlgItem, or a member bound with
// DDX_Control); before and afterwards its operations do nothing and its getters return empty
// values. Every call belongs on the thread that opened the window.
class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Non-null while the object stands for an open window.
    CWnd* GetSafeHwnd() { return model_ != nullptr ? this : nullptr; }
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int id) const;

    void SetWindowText(const CString& text);
    void GetWindowText(CString& text) const { text = GetWindowText(); }
    CString GetWindowText() const;
    int GetWindowTextLength() const { return GetWindowText().GetLength(); }

    // Returns whether it was visible before.
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    // Returns whether it was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    // Returns the control that had the focus, or null.
    CWnd* SetFocus();
    // The control with the focus in the calling thread's active window, or null.
    static CWnd* GetFocus();

    // Changes reach the host when the loop next waits; these make them reach it now.
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(const CRect* rect = nullptr, void* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);

    // Pixels; a control's window rectangle is in its dialog's client coordinates.
    void GetClientRect(CRect* rect) const;
    void GetWindowRect(CRect* rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const CRect& rect, BOOL repaint = TRUE);

    // Timers of a dialog window: OnTimer(id) every `elapse` milliseconds.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* timerProc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // A message box owned by this window: a nested modal run on the calling thread.
    // A box with the caption given; an empty caption stays empty.
    int MessageBox(const CString& text, const CString& caption, UINT type = MB_OK);
    // A box without a caption: it shows the application's name.
    int MessageBox(const CString& text, std::nullptr_t = nullptr, UINT type = MB_OK);

    BOOL SetForegroundWindow();
    BOOL BringWindowToTop() { return SetForegroundWindow(); }
    void CenterWindow() {}

    // The key filter: TRUE discards the message. Keys go to the control with the focus, then to
    // its dialog; the dialog's default handles Enter, Esc and Tab and passes the rest on.
    virtual BOOL PreTranslateMessage(MSG* message);
    // Commands and notifications of the dialog's controls.
    virtual BOOL OnCommand(UINT id, UINT code);
    virtual void OnTimer(UINT_PTR id);
    // Colours of a control (or of the dialog, CTLCOLOR_DLG): set the text colour and background
    // on the context and return the background brush, or null for the defaults. The default asks
    // the control itself (CtlColor).
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor);
    virtual HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    // Owner drawing: the dialog's default hands the item to the control's DrawItem. The layer
    // draws each owner-drawn button when it changes, for its normal and its pressed state.
    virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    // What a control shows only as a picture (an on-screen key's caption, a code picture's
    // digits), for a test driver; empty for other controls. The layer hands it to the host only in
    // builds with the test hooks, when the control changes.
    virtual CString PictureText() const;

protected:
    platform::WindowModel* Model() const { return model_; }
    int Index() const { return index_; }
    // The state of the control this object stands for, or null.
    platform::ControlState* ControlData() const;
    // Marks the control (or window) changed.
    void Changed() const;
    void AttachWindow(platform::WindowModel* model) {
        model_ = model;
        index_ = -1;
    }

private:
    friend class platform::WindowModel;
    friend class CClientDC;
    platform::WindowModel* model_ = nullptr;
    int index_ = -1;  // -1: the window itself
};

// The state of a modifier key during the key being handled: negative while it is down.
short GetKeyState(int vk);
