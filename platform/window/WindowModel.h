#pragma once

#include <memory>
#include <vector>

#include "base/MessageBox.h"
#include "window/DialogTemplate.h"
#include "window/WindowHost.h"
#include "window/WindowMessages.h"
#include "window/WindowState.h"

class CWnd;
class CDialog;

namespace platform {

// One open window of the layer, owned by the thread that opened it: its state, its controls and
// the objects that stand for them, and the routing of input and notifications to its dialog.
// Dialog code reaches it through CWnd; the hosts see it through WindowUpdate.
class WindowModel {
public:
    // A dialog built from its template; its messages go to `dialog`.
    WindowModel(const DialogTemplate& dialogTemplate, CDialog& dialog, WindowModel* owner);
    // A message box.
    WindowModel(const MessageBoxRequest& box, WindowModel* owner);
    ~WindowModel();
    WindowModel(const WindowModel&) = delete;
    WindowModel& operator=(const WindowModel&) = delete;

    WindowId Id() const { return state_.id; }
    WindowKind Kind() const { return state_.kind; }
    CDialog* Dialog() const { return dialog_; }
    WindowModel* Owner() const { return owner_; }
    const DialogBaseUnits& BaseUnits() const { return units_; }

    WindowState& State() { return state_; }
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    ControlState& Control(int index) { return controls_[static_cast<std::size_t>(index)].state; }
    CWnd& ControlObject(int index) { return *controls_[static_cast<std::size_t>(index)].object; }
    // The first control with that id, or -1.
    int IndexOf(int id) const;
    int IndexOfObject(const CWnd* object) const;
    // A dialog member takes the place of the control's own object.
    void Bind(int index, CWnd& object);
    void Unbind(int index);

    // Changes reach the host at the next flush; dirty controls have their colours and owner-drawn
    // faces made anew then.
    void MarkDirty() { windowDirty_ = true; }
    void MarkDirty(int index);
    void MarkAllDirty();
    void Flush();
    void Show(bool visible);

    int Focus() const { return state_.focus; }
    // Moves the focus, with the focus notifications; returns the previous index.
    int SetFocus(int index);
    bool CanTakeFocus(int index);
    // The next (or previous) control in tab order.
    int NextTabStop(int from, bool backwards);

    void Notify(int index, UINT code);
    void Command(int id, UINT code = BN_CLICKED);

    void HandleInput(const InputEvent& input);
    void HandleTimer(UINT_PTR id);
    // The default handling of a message the key filter let through.
    void DeliverToControl(const MSG& message);
    const KeyInput* CurrentKey() const { return currentKey_; }

    bool Ended() const { return ended_; }
    int Result() const { return result_; }
    // The first result is kept.
    void End(int result);
    void CancelForStop();

private:
    struct Slot {
        ControlState state;
        std::unique_ptr<CWnd> own;
        CWnd* object = nullptr;
        bool dirty = true;
    };

    void Register();
    bool Usable(int index);
    bool WalkPreTranslate(MSG& message);
    void ClickControl(int index);
    void Repaint(int index);
    void RepaintWindow();
    WindowUpdate Snapshot(bool everything);
    WindowLink Link() const;

    WindowState state_;
    DialogBaseUnits units_;
    std::vector<Slot> controls_;
    CDialog* dialog_ = nullptr;
    WindowModel* owner_ = nullptr;
    WindowHost* host_ = nullptr;
    bool windowDirty_ = true;
    bool created_ = false;
    bool shownReported_ = false;
    bool ended_ = false;
    int result_ = 0;
    const InputEvent* currentInput_ = nullptr;
    const KeyInput* currentKey_ = nullptr;
};

// The answer a message box of that type gives when it is closed without a choice.
int DefaultMessageBoxAnswer(unsigned type);

}  // namespace platform
