/*
 * Runs a dialog as a WindowModel built from its template, from opening through data exchange and
 * input to closing. DoModal and Create both go through Open, which attaches the window before
 * OnInitDialog so that the controls can be reached there. Keys come in through
 * PreTranslateMessage, which turns Enter and Esc into commands; OnCommand then tries the mapped
 * handlers before OnOK and OnCancel. These methods share window_, which is null while no dialog is
 * open. EndDialog leaves it in place, so the result can still be read until CloseWindow destroys
 * it.
 */
#include "window/Dialog.h"

#include <cstdlib>
#include <string>

#include "window/MessageLoop.h"
#include "window/TemplateSource.h"
#include "window/WindowModel.h"

using platform::ControlKind;
using platform::MessageLoop;
using platform::WindowModel;

namespace {

// Thrown by CDataExchange::Fail and caught by UpdateData.
struct DataExchangeFailed {};

// Never returns null, since Fail throws, so callers use the result unchecked. The id is stored
// even when the lookup fails, and DDV_MaxChars later reads it to find its control.
CWnd* Item(CDataExchange* dx, int id) {
    dx->m_idLastControl = id;
    CWnd* item = dx->m_pDlgWnd != nullptr ? dx->m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (item == nullptr) {
        dx->Fail();
    }
    return item;
}

}  // namespace

void CDataExchange::Fail() {
    throw DataExchangeFailed{};
}

// Binds in both directions of the exchange, so it runs again on each UpdateData. Fails when the
// exchange belongs to no CDialog or the id is not in the template.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    auto* dialog = dynamic_cast<CDialog*>(dx->m_pDlgWnd);
    if (dialog == nullptr || !dialog->BindDlgItem(id, control)) {
        dx->Fail();
    }
    dx->m_idLastControl = id;
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    CWnd* item = Item(dx, id);
    if (dx->m_bSaveAndValidate != FALSE) {
        value = item->GetWindowText();
    } else {
        item->SetWindowText(value);
    }
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    CWnd* item = Item(dx, id);
    if (dx->m_bSaveAndValidate == FALSE) {
        CString text;
        text.Format("%d", value);
        item->SetWindowText(text);
        return;
    }
    // The whole trimmed text must be a decimal number: " 42 " gives 42, while "42a" stops at the
    // "a" and fails, as does an empty field. On failure the member keeps its old value.
    const std::string digits = item->GetWindowText().Trim().ToUtf8();
    char* end = nullptr;
    const long parsed = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || end == nullptr || *end != '\0') {
        dx->Fail();
    }
    value = static_cast<int>(parsed);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
    if (dx->m_bSaveAndValidate != FALSE) {
        if (value.GetLength() > count) {
            dx->Fail();
        }
        return;
    }
    // The limit goes to the control exchanged last, so this call must directly follow the DDX call
    // of the same control. If that is not an edit, no limit is set.
    CWnd* item =
        dx->m_pDlgWnd != nullptr ? dx->m_pDlgWnd->GetDlgItem(dx->m_idLastControl) : nullptr;
    if (auto* edit = dynamic_cast<CEdit*>(item)) {
        edit->SetLimitText(static_cast<UINT>(count));
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    auto* combo = dynamic_cast<CComboBox*>(Item(dx, id));
    if (combo == nullptr) {
        dx->Fail();
    }
    if (dx->m_bSaveAndValidate != FALSE) {
        index = combo->GetCurSel();
    } else {
        combo->SetCurSel(index);
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    auto* button = dynamic_cast<CButton*>(Item(dx, id));
    if (button == nullptr) {
        dx->Fail();
    }
    if (dx->m_bSaveAndValidate != FALSE) {
        value = button->GetCheck();
    } else {
        button->SetCheck(value);
    }
}

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

// Keeps a pointer to the template, not a copy, so the template must outlive the dialog's use of
// it.
CDialog::CDialog(const platform::DialogTemplate& dialogTemplate, CWnd* parent)
    : templateId_(static_cast<UINT>(dialogTemplate.id)),
      template_(&dialogTemplate),
      parent_(parent) {}

CDialog::~CDialog() {
    CloseWindow();
}

bool CDialog::Open(CWnd* parent, bool modal) {
    if (window_) {
        return false;
    }
    // A template given as an object wins over a lookup by id.
    const platform::DialogTemplate* found =
        template_ != nullptr ? template_
                             : platform::FindDialogTemplate(static_cast<int>(templateId_));
    if (found == nullptr || platform::CurrentWindowHost() == nullptr) {
        return false;
    }
    MessageLoop& loop = MessageLoop::Current();
    // Walks the owner chain from the topmost modal window to find the one whose dialog is the
    // parent. Without a parent, or with one outside that chain, the topmost modal window becomes
    // the owner.
    WindowModel* ownerWindow = nullptr;
    if (parent != nullptr) {
        for (WindowModel* candidate = loop.TopModal(); candidate != nullptr;
             candidate = candidate->Owner()) {
            if (candidate->Dialog() == parent) {
                ownerWindow = candidate;
            }
        }
    }
    if (ownerWindow == nullptr) {
        ownerWindow = loop.TopModal();
    }
    window_ = std::make_unique<WindowModel>(*found, *this, ownerWindow);
    window_->State().modal = modal;
    AttachWindow(window_.get());
    const BOOL defaultFocus = OnInitDialog();
    // OnInitDialog may have closed or ended the dialog, so window_ is tested again. The first tab
    // stop gets the focus only if OnInitDialog returned non-zero and set no focus itself.
    if (window_ && !window_->Ended() && defaultFocus != FALSE && window_->Focus() < 0) {
        const int first = window_->NextTabStop(-1, false);
        if (first >= 0) {
            window_->SetFocus(first);
        }
    }
    return window_ != nullptr;
}

void CDialog::CloseWindow() {
    if (window_) {
        // window_ is emptied before the window is destroyed, so a call that comes back here during
        // the destruction finds nothing open and does nothing.
        std::unique_ptr<WindowModel> closing = std::move(window_);
        AttachWindow(nullptr);
        closing.reset();
    }
}

INT_PTR CDialog::DoModal() {
    if (window_) {
        return -1;
    }
    MessageLoop& loop = MessageLoop::Current();
    if (loop.Queue()->StopRequested()) {
        return IDCANCEL;
    }
    if (!Open(parent_, true)) {
        return -1;
    }
    // A dialog ended inside OnInitDialog is never shown and never enters the loop; its result is
    // returned directly.
    if (!window_->Ended()) {
        window_->Show(true);
        loop.RunModal(*window_);
    }
    // The result lives in the window, so it must be read before CloseWindow.
    const int result = window_->Result();
    CloseWindow();
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    // A different id drops the template object given earlier, so that Open looks up the new id.
    // The same id keeps that object.
    if (templateId != templateId_) {
        template_ = nullptr;
        templateId_ = templateId;
    }
    return Create(parent);
}

BOOL CDialog::Create(CWnd* parent) {
    parent_ = parent;
    return Open(parent, false) ? TRUE : FALSE;
}

BOOL CDialog::DestroyWindow() {
    if (!window_) {
        return FALSE;
    }
    CloseWindow();
    return TRUE;
}

void CDialog::EndDialog(int result) {
    if (window_) {
        window_->End(result);
    }
}

bool CDialog::HasEnded() const {
    return window_ != nullptr && window_->Ended();
}

BOOL CDialog::BindDlgItem(int id, CWnd& control) {
    if (!window_) {
        return FALSE;
    }
    const int index = window_->IndexOf(id);
    if (index < 0) {
        return FALSE;
    }
    window_->Bind(index, control);
    return &window_->ControlObject(index) == &control ? TRUE : FALSE;
}

// A failure stops DoDataExchange at that control; members exchanged before it keep their new
// values.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailed&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*dx*/) {}

// Loads the members into the controls. An override that doesn't call this must do its own
// UpdateData(FALSE).
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE) == FALSE) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnClose() {
    if (!window_) {
        return;
    }
    const int cancel = window_->IndexOf(IDCANCEL);
    if (cancel < 0 || window_->Control(cancel).enabled) {
        window_->Command(IDCANCEL);
    }
}

BOOL CDialog::PreTranslateMessage(MSG* message) {
    return IsDialogMessage(message);
}

int CDialog::GetDefID() const {
    if (defaultId_ != 0 || !window_) {
        return defaultId_;
    }
    for (int i = 0; i < window_->ControlCount(); ++i) {
        const platform::ControlState& control = window_->Control(i);
        // The kind has to be tested too, because the bit of DefaultButton also means Notify on
        // labels, Sorted on combos and SingleSelection on lists.
        if (control.kind == ControlKind::Button &&
            (control.style & platform::dlg::DefaultButton) != 0) {
            return control.id;
        }
    }
    return 0;
}

BOOL CDialog::IsDialogMessage(MSG* message) {
    if (!window_ || message == nullptr) {
        return FALSE;
    }
    const platform::KeyInput* key = window_->CurrentKey();
    // While the current key is marked dropDown, Enter, Esc and Tab skip the dialog's handling and
    // go to the control.
    if (message->message == WM_KEYDOWN && (key == nullptr || !key->dropDown)) {
        const int focus = window_->Focus();
        switch (message->wParam) {
            case VK_RETURN: {
                // An edit with WantReturn takes Enter itself: the break leads to DeliverToControl
                // below.
                if (focus >= 0 && window_->Control(focus).kind == ControlKind::Edit &&
                    (window_->Control(focus).style & platform::dlg::WantReturn) != 0) {
                    break;
                }
                if (focus >= 0 && window_->Control(focus).kind == ControlKind::Button) {
                    window_->Command(window_->Control(focus).id);
                    return TRUE;
                }
                const int defaultId = GetDefID();
                const int index = defaultId != 0 ? window_->IndexOf(defaultId) : -1;
                if (index < 0) {
                    window_->Command(IDOK);
                } else if (window_->Control(index).enabled) {
                    window_->Command(defaultId);
                }
                return TRUE;
            }
            case VK_ESCAPE:
                window_->Command(IDCANCEL);
                return TRUE;
            case VK_TAB: {
                const int next = window_->NextTabStop(focus, GetKeyState(VK_SHIFT) < 0);
                if (next >= 0) {
                    window_->SetFocus(next);
                }
                return TRUE;
            }
            default:
                break;
        }
    }
    window_->DeliverToControl(*message);
    return TRUE;
}

BOOL CDialog::OnCommand(UINT id, UINT code) {
    // Searched from the newest mapping back, so after a range 100 to 110 a later mapping of 105
    // gets that click and the range keeps the rest. A mapped IDOK or IDCANCEL keeps OnOK or
    // OnCancel from running unless the handler calls it.
    for (auto handler = handlers_.rbegin(); handler != handlers_.rend(); ++handler) {
        if (handler->code == code && id >= handler->first && id <= handler->last) {
            // The handler may end the dialog; copy it so a remapping cannot pull it away.
            const std::function<void(UINT)> call = handler->call;
            call(id);
            return TRUE;
        }
    }
    if (code == BN_CLICKED && id == static_cast<UINT>(IDOK)) {
        OnOK();
        return TRUE;
    }
    if (code == BN_CLICKED && id == static_cast<UINT>(IDCANCEL)) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

void CDialog::NextDlgCtrl() {
    if (window_) {
        const int next = window_->NextTabStop(window_->Focus(), false);
        if (next >= 0) {
            window_->SetFocus(next);
        }
    }
}

void CDialog::PrevDlgCtrl() {
    if (window_) {
        const int previous = window_->NextTabStop(window_->Focus(), true);
        if (previous >= 0) {
            window_->SetFocus(previous);
        }
    }
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control != nullptr) {
        control->SetFocus();
    }
}

void CDialog::MapCommand(UINT id, std::function<void()> handler) {
    MapNotify(BN_CLICKED, id, std::move(handler));
}

void CDialog::MapNotify(UINT code, UINT id, std::function<void()> handler) {
    // Stored as a range of one id, with a wrapper that drops the id the handler doesn't take.
    handlers_.push_back({code, id, id, [call = std::move(handler)](UINT) { call(); }});
}

void CDialog::MapCommandRange(UINT first, UINT last, std::function<void(UINT id)> handler) {
    handlers_.push_back({BN_CLICKED, first, last, std::move(handler)});
}
