/*
 * Holds the state of one open dialog or message box and stands between the host that displays it
 * and the dialog code. Input from the host enters through HandleInput, passes the key filter for
 * keys and mouse presses, and ends as OnCommand, OnClose or similar calls on the dialog. Changes
 * made on the way only set dirty flags; Flush then asks the dialog for colours and button faces
 * and sends copies of the changed state to the host. A message box takes the same path with no
 * dialog and no controls, so code shared by both kinds tests dialog_ for null.
 */
#include "window/WindowModel.h"

#include <atomic>
#include <utility>

#include "gdi/FontSubstitutes.h"
#include "window/BitmapDC.h"
#include "window/Controls.h"
#include "window/Dialog.h"
#include "window/MessageLoop.h"

namespace platform {
namespace {

// Starts at 1 because Register writes 0 as the owner id of a window without an owner. Atomic, so
// windows opened on different threads still get distinct ids.
std::atomic<WindowId> nextWindowId{1};

std::unique_ptr<CWnd> MakeObject(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label:
        case ControlKind::Picture:
            return std::make_unique<CStatic>();
        case ControlKind::Button:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::GroupBox:
            return std::make_unique<CButton>();
        case ControlKind::Edit:
            return std::make_unique<CEdit>();
        case ControlKind::ComboBox:
            return std::make_unique<CComboBox>();
        case ControlKind::ListView:
            return std::make_unique<CListCtrl>();
    }
    return std::make_unique<CWnd>();
}

// One of the three styles is enough. The edge costs two pixels in each direction, and
// CWnd::GetClientRect takes off the same amount; the two must agree, or drawing code would measure
// a different area than the bitmap it gets.
bool HasEdge(std::uint32_t style) {
    return (style & (dlg::Sunken | dlg::Raised | dlg::Bordered)) != 0;
}

// Group boxes are left out although MakeObject gives them a CButton too: they send no clicks.
bool IsButtonKind(ControlKind kind) {
    return kind == ControlKind::Button || kind == ControlKind::CheckBox ||
           kind == ControlKind::RadioButton;
}

// An edit that is read-only or disabled asks for the colours of a static control, as on the
// desktop platform, so a handler that tests for CTLCOLOR_EDIT sees only edits the user can type
// in.
UINT ColourRequest(const ControlState& control) {
    switch (control.kind) {
        case ControlKind::Edit:
            return control.readOnly || !control.enabled ? CTLCOLOR_STATIC : CTLCOLOR_EDIT;
        case ControlKind::ComboBox:
            return CTLCOLOR_LISTBOX;
        case ControlKind::Button:
            return CTLCOLOR_BTN;
        default:
            return CTLCOLOR_STATIC;
    }
}

// Zero could not serve as the "none" value, since BN_CLICKED and STN_CLICKED are 0.
constexpr UINT kNoNotification = 0xFFFFFFFF;

UINT SetFocusCode(ControlKind kind) {
    return kind == ControlKind::Edit       ? EN_SETFOCUS
           : kind == ControlKind::ComboBox ? CBN_SETFOCUS
                                           : kNoNotification;
}

UINT KillFocusCode(ControlKind kind) {
    return kind == ControlKind::Edit       ? EN_KILLFOCUS
           : kind == ControlKind::ComboBox ? CBN_KILLFOCUS
                                           : kNoNotification;
}

// Takes over only what the handler really set. A null brush leaves the background unset, and a
// text background counts only in OPAQUE mode, so a handler that sets one and then switches to
// transparent gets none.
Colours ColoursFrom(const CDC& dc, const HBRUSH& brush) {
    Colours colours;
    if (brush) {
        colours.background = brush.colour;
    }
    if (dc.TextColourSet()) {
        colours.text = dc.GetTextColor();
    }
    if (dc.BkColourSet() && dc.GetBkMode() == OPAQUE) {
        colours.textBackground = dc.GetBkColor();
    }
    return colours;
}

}  // namespace

int DefaultMessageBoxAnswer(unsigned type) {
    // The low four bits hold the button set; icon and default-button flags lie above them.
    // MB_YESNO with a question icon is 0x24, which masks to 4 and gives IDNO.
    switch (type & 0xF) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        default:
            return IDOK;
    }
}

WindowModel::WindowModel(const DialogTemplate& dialogTemplate, CDialog& dialog, WindowModel* owner)
    : units_(BaseUnitsOf(dialogTemplate.font)), dialog_(&dialog), owner_(owner) {
    state_.kind = WindowKind::Dialog;
    state_.templateId = dialogTemplate.id;
    state_.caption = CString(dialogTemplate.caption);
    state_.style = dialogTemplate.style;
    state_.fontFace = std::u16string(dialogTemplate.font.face.empty() ? kDefaultDialogFace
                                                                      : dialogTemplate.font.face);
    state_.fontPixels = FontPixelHeight(dialogTemplate.font);
    const CRect client = MapDialogRect(units_, 0, 0, dialogTemplate.width, dialogTemplate.height);
    state_.clientSize = client.Size();
    controls_.reserve(dialogTemplate.controls.size());
    for (const ControlTemplate& source : dialogTemplate.controls) {
        Slot slot;
        ControlState& control = slot.state;
        // The size before the push is the position the slot is about to get. Index and position
        // must stay equal, because the other methods use the index directly as a subscript.
        control.index = static_cast<int>(controls_.size());
        control.id = source.id;
        control.kind = source.kind;
        control.style = source.style;
        control.rect = MapDialogRect(units_, source.x, source.y, source.width, source.height);
        control.text = CString(source.text);
        control.visible = (source.style & dlg::Hidden) == 0;
        control.enabled = (source.style & dlg::Disabled) == 0;
        control.readOnly = source.kind == ControlKind::Edit && (source.style & dlg::ReadOnly) != 0;
        control.tabStop = HasTabStop(source);
        // The text of a combo box comes from its selected item and a list view shows rows, so the
        // template's text is dropped rather than returned later as window text.
        if (source.kind == ControlKind::ComboBox || source.kind == ControlKind::ListView) {
            control.text.Empty();
        }
        slot.own = MakeObject(source.kind);
        controls_.push_back(std::move(slot));
        // Read from the stored slot, since the move has emptied the local one. The pointer stays
        // good if the slot moves again, because the object itself is on the heap.
        controls_.back().object = controls_.back().own.get();
    }
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        controls_[i].object->model_ = this;
        controls_[i].object->index_ = static_cast<int>(i);
    }
    Register();
}

WindowModel::WindowModel(const MessageBoxRequest& box, WindowModel* owner) : owner_(owner) {
    state_.kind = WindowKind::MessageBox;
    state_.caption = box.caption;
    state_.box = box;
    Register();
}

// Shared last step of both constructors: the id must exist before the loop gets to know the
// window. The host may be null, in which case Flush does nothing.
void WindowModel::Register() {
    state_.id = nextWindowId.fetch_add(1);
    state_.owner = owner_ != nullptr ? owner_->Id() : 0;
    host_ = CurrentWindowHost();
    MessageLoop::Current().Add(*this);
}

WindowModel::~WindowModel() {
    // Leaves the loop first, while the model is still whole. The host is told only if Flush has
    // created the window there.
    MessageLoop::Current().Remove(*this);
    if (created_ && host_ != nullptr) {
        host_->Destroy(state_.id);
    }
    // Cuts the objects loose before the slots go. Dialog members can outlive this model, and the
    // slots' own objects are destroyed right after this body; with model_ still set, ~CWnd would
    // call Unbind on a model that is being torn down.
    for (Slot& slot : controls_) {
        slot.object->model_ = nullptr;
        slot.object->index_ = -1;
    }
}

int WindowModel::IndexOf(int id) const {
    // Ids need not be unique: labels sharing IDC_STATIC (-1) can be reached by index, but a lookup
    // by id finds just the first.
    for (const Slot& slot : controls_) {
        if (slot.state.id == id) {
            return slot.state.index;
        }
    }
    return -1;
}

// Compares with the object now standing for the control. While a dialog member is bound, the
// slot's own object is not found.
int WindowModel::IndexOfObject(const CWnd* object) const {
    for (const Slot& slot : controls_) {
        if (slot.object == object) {
            return slot.state.index;
        }
    }
    return -1;
}

// The index must be valid; it is not checked here. The model does not take ownership of the
// object.
void WindowModel::Bind(int index, CWnd& object) {
    Slot& slot = controls_[static_cast<std::size_t>(index)];
    if (slot.object == &object) {
        return;
    }
    if (object.model_ != nullptr && object.model_ != this) {
        return;  // stands for a control of another window
    }
    // An object that already stands for another control of this window gives that slot back first,
    // so it never stands for two controls at once.
    if (object.model_ == this && object.index_ >= 0) {
        Unbind(object.index_);
    }
    slot.object = &object;
    object.model_ = this;
    object.index_ = index;
    // Colours and owner-drawn faces come from the object, so a new object means they must be made
    // again.
    slot.dirty = true;
}

// Puts the slot's own object back, so a slot has an object at all times. Does nothing when no
// member is bound.
void WindowModel::Unbind(int index) {
    Slot& slot = controls_[static_cast<std::size_t>(index)];
    if (slot.object != slot.own.get()) {
        slot.object->model_ = nullptr;
        slot.object->index_ = -1;
        slot.object = slot.own.get();
    }
}

void WindowModel::MarkDirty(int index) {
    if (index >= 0 && index < ControlCount()) {
        controls_[static_cast<std::size_t>(index)].dirty = true;
    }
}

void WindowModel::MarkAllDirty() {
    windowDirty_ = true;
    for (Slot& slot : controls_) {
        slot.dirty = true;
    }
}

// Only a real change marks the window, so repeated calls with the same value cause no update.
void WindowModel::Show(bool visible) {
    if (state_.visible != visible) {
        state_.visible = visible;
        windowDirty_ = true;
    }
}

// Runs dialog code to refresh the derived parts of the state: the colours for each kind of
// control, and the two faces for owner-drawn buttons.
void WindowModel::Repaint(int index) {
    Slot& slot = controls_[static_cast<std::size_t>(index)];
    ControlState& control = slot.state;
    if (dialog_ == nullptr) {
        return;
    }
    // A fresh context for each request, so the "set" flags that ColoursFrom reads can come only
    // from this handler call.
    CDC attributes;
    const HBRUSH brush = dialog_->OnCtlColor(&attributes, slot.object, ColourRequest(control));
    control.colours = ColoursFrom(attributes, brush);
#ifdef ATM_TEST_HOOKS
    control.pictureText = slot.object->PictureText();
#endif
    if (control.kind != ControlKind::Button || (control.style & dlg::OwnerDraw) == 0) {
        return;
    }
    // The item starts at 0,0 because it is drawn into its own bitmap, not into the dialog. A
    // bordered button of 80 by 24 gets a face of 78 by 22.
    CRect item(0, 0, control.rect.Width(), control.rect.Height());
    if (HasEdge(control.style)) {
        item = CRect(0, 0, item.Width() - 2, item.Height() - 2);
    }
    const UINT disabled = control.enabled ? 0 : ODS_DISABLED;
    // Both states are drawn now and stored, so the host has a pressed face at hand without a
    // further call to the dialog. The first pass fills face, the second pressedFace.
    for (const UINT pressed : {0U, ODS_SELECTED}) {
        // Filled with the button colour beforehand, so parts the handler leaves unpainted look
        // like a plain button.
        Bitmap face(item.Width(), item.Height(), ArgbFromColour(GetSysColor(COLOR_BTNFACE)));
        BitmapDC dc(face);
        DRAWITEMSTRUCT draw;
        draw.CtlID = static_cast<UINT>(control.id);
        draw.itemState = pressed | disabled;
        draw.hwndItem = slot.object;
        draw.hDC = &dc;
        draw.rcItem = item;
        dialog_->OnDrawItem(control.id, &draw);
        (pressed != 0 ? control.pressedFace : control.face) = face;
    }
}

void WindowModel::RepaintWindow() {
    if (dialog_ == nullptr) {
        return;
    }
    CDC attributes;
    const HBRUSH brush = dialog_->OnCtlColor(&attributes, dialog_, CTLCOLOR_DLG);
    state_.colours = ColoursFrom(attributes, brush);
}

WindowUpdate WindowModel::Snapshot(bool everything) {
    WindowUpdate update;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (everything || controls_[i].dirty) {
            Repaint(static_cast<int>(i));
            // Cleared after Repaint, so a handler that invalidates its own control while drawing
            // does not cause one update after another. The copy follows, so it has the new colours
            // and faces.
            controls_[i].dirty = false;
            update.controls.push_back(controls_[i].state);
        }
    }
    if (everything || windowDirty_) {
        RepaintWindow();
    }
    windowDirty_ = false;
    // Copied in every update, even if only controls changed, and last, so that it includes the
    // colours RepaintWindow has just set.
    update.window = state_;
    return update;
}

WindowLink WindowModel::Link() const {
    return {state_.id, MessageLoop::Current().Queue()};
}

// Sends the whole window the first time and only changes afterwards; with nothing dirty the host
// is not called for an update.
void WindowModel::Flush() {
    if (host_ == nullptr) {
        return;
    }
    if (!created_) {
        // Set before Snapshot runs dialog code, so a Flush from within that code does not create
        // the window a second time.
        created_ = true;
        host_->Create(Link(), Snapshot(true));
    } else {
        bool changed = windowDirty_;
        for (const Slot& slot : controls_) {
            changed = changed || slot.dirty;
        }
        if (changed) {
            host_->Update(Snapshot(false));
        }
    }
    // Reported once in the window's life, after the host has received the visible state. Hiding
    // and showing it again does not repeat it.
    if (state_.visible && !shownReported_) {
        shownReported_ = true;
        host_->Shown(state_.id);
    }
}

bool WindowModel::CanTakeFocus(int index) {
    if (index < 0 || index >= ControlCount()) {
        return false;
    }
    const ControlState& control = Control(index);
    return control.visible && control.enabled && control.kind != ControlKind::GroupBox;
}

// An index of -1 takes the focus away from all controls. The state changes before the
// notifications, so handlers that ask for the focus already see the new control.
int WindowModel::SetFocus(int index) {
    const int previous = state_.focus;
    if (previous == index) {
        return previous;
    }
    state_.focus = index;
    windowDirty_ = true;
    if (previous >= 0) {
        Notify(previous, KillFocusCode(Control(previous).kind));
    }
    // The kill-focus handler may itself move the focus. Going from 2 to 5, if the handler of 2
    // moves on to 7, the inner call notifies 7 and this test fails for 5, which no longer has the
    // focus. The result is still 2.
    if (index >= 0 && state_.focus == index) {
        Notify(index, SetFocusCode(Control(index).kind));
    }
    return previous;
}

int WindowModel::NextTabStop(int from, bool backwards) {
    const int count = ControlCount();
    for (int step = 1; step <= count; ++step) {
        // Adding 2 * count keeps the dividend positive when walking backwards. With 5 controls,
        // forwards from 4 gives (4 + 1 + 10) % 5 = 0; without a focus, forwards starts at 0 and
        // backwards at (0 - 1 + 10) % 5 = 4. The last step returns to the starting control, and
        // with no controls the loop, and so the division, is not reached.
        const int index =
            ((from < 0 ? (backwards ? 0 : -1) : from) + (backwards ? -step : step) + 2 * count) %
            count;
        if (Control(index).tabStop && CanTakeFocus(index)) {
            return index;
        }
    }
    return -1;
}

void WindowModel::Notify(int index, UINT code) {
    if (code != kNoNotification && dialog_ != nullptr) {
        dialog_->OnCommand(static_cast<UINT>(Control(index).id), code);
    }
}

// Takes an id rather than an index, so a command can be sent without a control behind it.
void WindowModel::Command(int id, UINT code) {
    if (dialog_ != nullptr) {
        dialog_->OnCommand(static_cast<UINT>(id), code);
    }
}

// Only records the result; the window is not destroyed here, and the code running it has to look
// at Ended().
void WindowModel::End(int result) {
    if (!ended_) {
        ended_ = true;
        result_ = result;
    }
}

// OnCancel goes first so the dialog can clean up and end with its own result. The End after it
// covers a dialog whose OnCancel does not end it, and changes nothing otherwise.
void WindowModel::CancelForStop() {
    if (dialog_ != nullptr) {
        dialog_->OnCancel();
    }
    End(dialog_ != nullptr ? IDCANCEL : DefaultMessageBoxAnswer(state_.box.type));
}

// Host input may have been sent before the dialog hid or disabled the control, so the state is
// tested when the input is handled.
bool WindowModel::Usable(int index) {
    return index >= 0 && index < ControlCount() && Control(index).visible && Control(index).enabled;
}

// The control's object is asked before the dialog, and true means the message is used up. A
// message for the dialog itself is offered once, not twice. Needs a dialog, so HandleInput deals
// with message boxes earlier.
bool WindowModel::WalkPreTranslate(MSG& message) {
    if (message.hwnd != nullptr && message.hwnd != dialog_ &&
        message.hwnd->PreTranslateMessage(&message) != FALSE) {
        return true;
    }
    return dialog_->PreTranslateMessage(&message) != FALSE;
}

void WindowModel::HandleInput(const InputEvent& input) {
    if (state_.kind == WindowKind::MessageBox) {
        if (input.type == InputEvent::Type::BoxAnswer) {
            End(input.value);
        } else if (input.type == InputEvent::Type::Close) {
            End(DefaultMessageBoxAnswer(state_.box.type));
        }
        return;
    }
    const int index = input.control;
    // Points at the caller's event and is valid only during this call; DeliverToControl reads it.
    currentInput_ = &input;
    switch (input.type) {
        case InputEvent::Type::MouseDown:
            if (Usable(index)) {
                MSG message{&ControlObject(index), WM_LBUTTONDOWN, 0, 0};
                if (!WalkPreTranslate(message)) {
                    DeliverToControl(message);
                }
            }
            break;
        case InputEvent::Type::Key: {
            // While this is set, GetKeyState answers from this key, and DeliverToControl can hand
            // it back to the host.
            currentKey_ = &input.key;
            // Alt combinations, Alt alone and F10 arrive as system keys, as on the desktop
            // platform; a filter that tests only for WM_KEYDOWN does not see them.
            const bool system = input.key.alt || input.key.vk == VK_F10 || input.key.vk == VK_MENU;
            CWnd* target = state_.focus >= 0 ? &ControlObject(state_.focus) : dialog_;
            MSG message{target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, input.key.vk, 0};
            if (!WalkPreTranslate(message)) {
                DeliverToControl(message);
            }
            currentKey_ = nullptr;
            break;
        }
        case InputEvent::Type::Click:
            if (Usable(index) && IsButtonKind(Control(index).kind)) {
                Notify(index, BN_CLICKED);
            }
            break;
        case InputEvent::Type::Check:
            if (Usable(index)) {
                // Stored before the notification, as in the cases below, so the handler reads the
                // new value.
                Control(index).check = input.value;
                MarkDirty(index);
                Notify(index, BN_CLICKED);
            }
            break;
        case InputEvent::Type::Focus:
            if (CanTakeFocus(index)) {
                SetFocus(index);
            }
            break;
        case InputEvent::Type::EditChanged:
            if (Usable(index) && Control(index).kind == ControlKind::Edit) {
                Control(index).text = input.text;
                // Goes back with the next update and tells the host which of its edits this text
                // already contains.
                Control(index).editSeq = input.sequence;
                MarkDirty(index);
                Notify(index, EN_CHANGE);
            }
            break;
        case InputEvent::Type::EditMaxText:
            if (Usable(index)) {
                Notify(index, EN_MAXTEXT);
            }
            break;
        case InputEvent::Type::ComboChosen:
            // The list may have changed since the host showed it, so the position is checked
            // against the present items.
            if (Usable(index) && input.value >= 0 &&
                input.value < static_cast<int>(Control(index).items.size())) {
                Control(index).selection = input.value;
                MarkDirty(index);
                Notify(index, CBN_SELCHANGE);
            }
            break;
        case InputEvent::Type::ListSelected:
            // Has no lower limit because -1 means that no row is selected.
            if (Usable(index) && input.value < static_cast<int>(Control(index).rows.size())) {
                const int previous = std::exchange(Control(index).selectedRow, input.value);
                MarkDirty(index);
                Notify(index, NM_CLICK);
                // Clicking row 3 twice sends NM_CLICK both times but LVN_ITEMCHANGED only the
                // first time.
                if (previous != input.value) {
                    Notify(index, LVN_ITEMCHANGED);
                }
            }
            break;
        case InputEvent::Type::Close:
            // The dialog decides whether to close; nothing is ended here.
            dialog_->OnClose();
            break;
        case InputEvent::Type::BoxAnswer:
            break;
    }
    currentInput_ = nullptr;
}

void WindowModel::HandleTimer(UINT_PTR id) {
    if (dialog_ != nullptr) {
        dialog_->OnTimer(id);
    }
}

void WindowModel::ClickControl(int index) {
    ControlState& control = Control(index);
    switch (control.kind) {
        case ControlKind::Button:
            // The focus moves before the click is reported, so the kill-focus handler of an edit
            // runs before the button's handler and can store what was typed.
            SetFocus(index);
            Notify(index, BN_CLICKED);
            break;
        case ControlKind::CheckBox:
            SetFocus(index);
            control.check = control.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            MarkDirty(index);
            Notify(index, BN_CLICKED);
            break;
        case ControlKind::RadioButton:
            SetFocus(index);
            control.check = BST_CHECKED;
            MarkDirty(index);
            Notify(index, BN_CLICKED);
            break;
        case ControlKind::Label:
        case ControlKind::Picture:
            // Labels and pictures report clicks only if their template style asks for it, and they
            // do not take the focus.
            if ((control.style & dlg::Notify) != 0) {
                Notify(index, STN_CLICKED);
            }
            break;
        case ControlKind::Edit:
        case ControlKind::ComboBox:
        case ControlKind::ListView:
            SetFocus(index);
            break;
        case ControlKind::GroupBox:
            break;
    }
}

void WindowModel::DeliverToControl(const MSG& message) {
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
        if (currentKey_ != nullptr && host_ != nullptr) {
            // Keys the filter let through go back to the host. It gets the original key, so values
            // a filter changed in the message have no effect here.
            host_->PassKey(state_.id, *currentKey_);
        }
        return;
    }
    // A press marked observeOnly is shown to the filter and goes no further.
    if (message.message == WM_LBUTTONDOWN && currentInput_ != nullptr &&
        !currentInput_->observeOnly) {
        // The filter may have disabled or hidden the control, so it is looked up and tested again.
        // An unknown object gives -1, which Usable refuses.
        const int index = IndexOfObject(message.hwnd);
        if (Usable(index)) {
            ClickControl(index);
        }
    }
}

}  // namespace platform
