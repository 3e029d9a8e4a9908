/*
 * Carries out the window calls of dialog code on the state kept in WindowModel. Two fields decide
 * what an object stands for: with a null model_ it is attached to nothing and calls mostly return
 * an empty result, with a negative index_ it is the window itself, otherwise it is the control at
 * that index. Setters change the state and mark it dirty, and the host sees the change at the next
 * flush. The virtual handlers at the end are defaults, which do nothing or pass the request on to
 * the control's own object.
 */
#include "window/Wnd.h"

#include <utility>

#include "base/ApplicationName.h"
#include "window/Dialog.h"
#include "window/LayerMessageBox.h"
#include "window/MessageLoop.h"
#include "window/WindowModel.h"

using platform::ControlKind;
using platform::ControlState;
using platform::WindowModel;

CWnd::~CWnd() {
    // A member destroyed before its window gives the control back to the slot's own object;
    // otherwise the slot would keep a dangling pointer.
    if (model_ != nullptr && index_ >= 0) {
        model_->Unbind(index_);
    }
}

// Null both for an unattached object and for the window itself. The pointer leads into the model's
// storage and must not be kept beyond the window's life.
ControlState* CWnd::ControlData() const {
    return model_ != nullptr && index_ >= 0 ? &model_->Control(index_) : nullptr;
}

void CWnd::Changed() const {
    if (model_ == nullptr) {
        return;
    }
    if (index_ >= 0) {
        model_->MarkDirty(index_);
    } else {
        model_->MarkDirty();
    }
}

int CWnd::GetDlgCtrlID() const {
    const ControlState* control = ControlData();
    return control != nullptr ? control->id : 0;
}

// The parent of a control is its dialog, that of a window its owner's dialog. It is null if the
// owner is a message box, which has no dialog.
CWnd* CWnd::GetParent() const {
    if (model_ == nullptr) {
        return nullptr;
    }
    if (index_ >= 0) {
        return model_->Dialog();
    }
    WindowModel* owner = model_->Owner();
    return owner != nullptr ? owner->Dialog() : nullptr;
}

// Only a window has items, so a control gives null. If a dialog member is bound to the control,
// that member is returned.
CWnd* CWnd::GetDlgItem(int id) const {
    if (model_ == nullptr || index_ >= 0) {
        return nullptr;
    }
    const int index = model_->IndexOf(id);
    return index >= 0 ? &model_->ControlObject(index) : nullptr;
}

void CWnd::SetWindowText(const CString& text) {
    if (model_ == nullptr) {
        return;
    }
    if (index_ < 0) {
        model_->State().caption = text;
        model_->MarkDirty();
        return;
    }
    ControlState& control = model_->Control(index_);
    // These kinds show items or rows, not a text of their own.
    if (control.kind == ControlKind::ComboBox || control.kind == ControlKind::ListView) {
        return;
    }
    control.text = text;
    // Leaves an empty selection behind the last character: for "abc" both ends are 3.
    control.selStart = control.selEnd = text.GetLength();
    model_->MarkDirty(index_);
    if (control.kind == ControlKind::Edit) {
        // Sent for changes by code as well, before this call returns and even if the text is the
        // same. A handler that sets the text of its own edit is entered again from here.
        model_->Notify(index_, EN_CHANGE);
    }
}

CString CWnd::GetWindowText() const {
    if (model_ == nullptr) {
        return {};
    }
    if (index_ < 0) {
        return model_->State().caption;
    }
    const ControlState& control = model_->Control(index_);
    // A combo box has the text of its selected item, and an empty one while nothing is selected
    // (-1).
    if (control.kind == ControlKind::ComboBox) {
        const int selection = control.selection;
        return selection >= 0 && selection < static_cast<int>(control.items.size())
                   ? control.items[static_cast<std::size_t>(selection)]
                   : CString();
    }
    return control.text;
}

BOOL CWnd::ShowWindow(int command) {
    if (model_ == nullptr) {
        return FALSE;
    }
    // Every command other than SW_HIDE simply shows. The result is the visibility before the call,
    // not success.
    const bool visible = command != SW_HIDE;
    if (index_ < 0) {
        const bool was = model_->State().visible;
        model_->Show(visible);
        return was ? TRUE : FALSE;
    }
    ControlState& control = model_->Control(index_);
    const bool was = std::exchange(control.visible, visible);
    model_->MarkDirty(index_);
    return was ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    if (model_ == nullptr) {
        return FALSE;
    }
    // Looks only at the object's own flag, so a control can count as visible while its window is
    // hidden.
    const bool visible = index_ < 0 ? model_->State().visible : model_->Control(index_).visible;
    return visible ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    ControlState* control = ControlData();
    if (control == nullptr) {
        return FALSE;
    }
    // The result tells whether the control was disabled before: disabling an enabled one gives
    // FALSE, enabling it again gives TRUE.
    const bool wasDisabled = !std::exchange(control->enabled, enable != FALSE);
    model_->MarkDirty(index_);
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
    const ControlState* control = ControlData();
    if (control == nullptr) {
        // A window itself has no disabled state, so it counts as enabled while attached.
        return model_ != nullptr ? TRUE : FALSE;
    }
    return control->enabled ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus() {
    if (model_ == nullptr || index_ < 0) {
        return nullptr;
    }
    const int previous = model_->SetFocus(index_);
    // Read after the focus notifications have run. If the control already had the focus, the
    // result is the control itself.
    return previous >= 0 ? &model_->ControlObject(previous) : nullptr;
}

CWnd* CWnd::GetFocus() {
    // Asks the topmost modal window of the current message loop, not the window of a particular
    // object.
    WindowModel* window = platform::MessageLoop::Current().TopModal();
    if (window == nullptr || window->Focus() < 0) {
        return nullptr;
    }
    return &window->ControlObject(window->Focus());
}

void CWnd::Invalidate(BOOL /*erase*/) {
    Changed();
}

void CWnd::UpdateWindow() {
    if (model_ != nullptr) {
        model_->Flush();
    }
}

BOOL CWnd::RedrawWindow(const CRect* /*rect*/, void* /*region*/, UINT flags) {
    if (model_ == nullptr) {
        return FALSE;
    }
    if ((flags & RDW_INVALIDATE) != 0) {
        // Marking comes before the flush below, so that RDW_INVALIDATE with RDW_UPDATENOW sends
        // the change at once. The rectangle is ignored: a control is redrawn as a whole.
        Changed();
    }
    if (index_ < 0 && (flags & RDW_ALLCHILDREN) != 0) {
        model_->MarkAllDirty();
    }
    if ((flags & RDW_UPDATENOW) != 0) {
        model_->Flush();
    }
    return TRUE;
}

void CWnd::GetClientRect(CRect* rect) const {
    if (rect == nullptr) {
        return;
    }
    *rect = CRect();
    if (model_ == nullptr) {
        return;
    }
    if (index_ < 0) {
        const CSize size = model_->State().clientSize;
        *rect = CRect(0, 0, size.cx, size.cy);
        return;
    }
    const ControlState& control = model_->Control(index_);
    // An edge takes one pixel on each side, so a bordered control of 100 by 20 has a client area
    // of 98 by 18. Drawing of owner-drawn buttons relies on the same size.
    const int edge = (control.style & (platform::dlg::Sunken | platform::dlg::Raised |
                                       platform::dlg::Bordered)) != 0
                         ? 2
                         : 0;
    *rect = CRect(0, 0, control.rect.Width() - edge, control.rect.Height() - edge);
}

// Control rectangles are relative to the dialog's client area, not to the screen; the window's own
// rectangle therefore starts at 0,0.
void CWnd::GetWindowRect(CRect* rect) const {
    if (rect == nullptr) {
        return;
    }
    *rect = CRect();
    if (model_ == nullptr) {
        return;
    }
    if (index_ < 0) {
        GetClientRect(rect);
        return;
    }
    *rect = model_->Control(index_).rect;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL /*repaint*/) {
    if (model_ == nullptr) {
        return;
    }
    if (index_ < 0) {
        // The state holds no position for a window, so only the size is taken over.
        model_->State().clientSize = {width, height};
        model_->MarkDirty();
        return;
    }
    model_->Control(index_).rect = CRect(x, y, x + width, y + height);
    model_->MarkDirty(index_);
}

void CWnd::MoveWindow(const CRect& rect, BOOL repaint) {
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void* /*timerProc*/) {
    // Timers belong to windows, and 0 reports failure. The window's id goes along, so two windows
    // can use the same timer id; ticks arrive in OnTimer, and a callback is ignored.
    if (model_ == nullptr || index_ >= 0) {
        return 0;
    }
    platform::MessageLoop::Current().SetTimer(model_->Id(), id, platform::Milliseconds(elapse));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    if (model_ == nullptr || index_ >= 0) {
        return FALSE;
    }
    return platform::MessageLoop::Current().KillTimer(model_->Id(), id) ? TRUE : FALSE;
}

int CWnd::MessageBox(const CString& text, const CString& caption, UINT type) {
    // From a control, the box is owned by the window the control is in; an unattached object opens
    // one without an owner.
    return platform::RunMessageBox({text, caption, type}, model_);
}

int CWnd::MessageBox(const CString& text, std::nullptr_t /*caption*/, UINT type) {
    return MessageBox(text, platform::ApplicationName(), type);
}

BOOL CWnd::SetForegroundWindow() {
    if (model_ == nullptr) {
        return FALSE;
    }
    // The request travels to the host as a style bit with the next update.
    model_->State().style |= platform::dlg::Foreground;
    model_->MarkDirty();
    return TRUE;
}

// FALSE lets the message go on, from the control to the dialog and then to its default handling.
BOOL CWnd::PreTranslateMessage(MSG* /*message*/) {
    return FALSE;
}

BOOL CWnd::OnCommand(UINT /*id*/, UINT /*code*/) {
    return FALSE;
}

void CWnd::OnTimer(UINT_PTR /*id*/) {}

HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
    // Passes the request to the control's object, so a control class can colour itself. When a
    // window asks for its own colours it is itself the control, and the null brush leaves the
    // background to the host.
    if (control != nullptr && control != this) {
        return control->CtlColor(dc, ctlColor);
    }
    return nullptr;
}

HBRUSH CWnd::CtlColor(CDC* /*dc*/, UINT /*ctlColor*/) {
    return nullptr;
}

void CWnd::OnDrawItem(int /*id*/, LPDRAWITEMSTRUCT item) {
    // As with colours, the drawing goes to the button's object unless the dialog overrides this.
    if (item != nullptr && item->hwndItem != nullptr && item->hwndItem != this) {
        item->hwndItem->DrawItem(item);
    }
}

void CWnd::DrawItem(LPDRAWITEMSTRUCT /*item*/) {}

CString CWnd::PictureText() const {
    return {};
}

// Knows only the key event being handled in the topmost modal window; at other times every key
// counts as up.
short GetKeyState(int vk) {
    WindowModel* window = platform::MessageLoop::Current().TopModal();
    const platform::KeyInput* key = window != nullptr ? window->CurrentKey() : nullptr;
    if (key == nullptr) {
        return 0;
    }
    const bool down = (vk == static_cast<int>(VK_SHIFT) && key->shift) ||
                      (vk == static_cast<int>(VK_CONTROL) && key->control) ||
                      (vk == static_cast<int>(VK_MENU) && key->alt) ||
                      vk == static_cast<int>(key->vk);
    // Down is the high bit (0x8000), which makes the result negative, so both a sign test and a
    // mask work. The low toggle bit is not set.
    return down ? static_cast<short>(-32768) : static_cast<short>(0);
}
