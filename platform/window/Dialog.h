#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "window/Controls.h"
#include "window/DialogTemplate.h"
#include "window/Wnd.h"

namespace platform {
class WindowModel;
}

// Data exchange between a dialog's members and its controls (UpdateData).
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    // Ends the exchange as failed (UpdateData returns FALSE).
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
};

// Makes the member stand for the control (its own class then handles the control's colours and
// owner drawing, and GetDlgItem returns it).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
// Loading: the edit's text limit; saving: fails when the value is longer.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_Check(CDataExchange* dx, int id, int& value);

// A dialog. Derive from it, name the template, map the commands in the constructor, and override
// what the dialog handles:
//
//   class CConfirm : public CDialog {
//   public:
//       CConfirm() : CDialog(193) {
//           MapCommand(1019, &CConfirm::OnConfirm);
//           MapNotify(CBN_SELCHANGE, 1026, &CConfirm::OnChoice);
//       }
//   protected:
//       BOOL OnInitDialog() override { CDialog::OnInitDialog(); SetTimer(1, 1000); return TRUE; }
//       void OnTimer(UINT_PTR id) override;
//       BOOL PreTranslateMessage(MSG* message) override;
//       ...
//   };
//
// DoModal opens the window on the calling thread, runs OnInitDialog, shows it and handles its
// messages there until EndDialog; it returns the first result given (any 32-bit value), -1 when
// the template or the host is missing, and IDCANCEL at once while a stop is requested. Without a
// mapping, command IDOK runs OnOK (data exchange, then EndDialog(IDOK)) and IDCANCEL runs
// OnCancel (EndDialog(IDCANCEL)); Esc and the window's close request send IDCANCEL, Enter the
// control with the focus when it is a button, else the default button, else IDOK.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const platform::DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    // A modeless window: opened and initialised, hidden until ShowWindow, on until DestroyWindow.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(CWnd* parent = nullptr);
    BOOL DestroyWindow();
    // Ends the modal run once control returns to its loop; a later call keeps the first result.
    void EndDialog(int result);
    // True once the open dialog has been ended (by EndDialog, its countdown or a stop), so a
    // handler that comes back from a nested box can tell that there is nothing more to do.
    bool HasEnded() const;

    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // The user asked to close the window: command IDCANCEL, unless a control 2 exists and is
    // disabled.
    virtual void OnClose();

    BOOL PreTranslateMessage(MSG* message) override;
    // Enter, Esc and Tab as a dialog handles them; other keys and presses go on to the control.
    BOOL IsDialogMessage(MSG* message);
    BOOL OnCommand(UINT id, UINT code) override;

    void SetDefID(UINT id) { defaultId_ = static_cast<int>(id); }
    int GetDefID() const;
    void NextDlgCtrl();
    void PrevDlgCtrl();
    void GotoDlgCtrl(CWnd* control);

    UINT TemplateId() const { return templateId_; }
    // Makes the member stand for the control with that id (DDX_Control).
    BOOL BindDlgItem(int id, CWnd& control);

protected:
    virtual void DoDataExchange(CDataExchange* dx);

    // The message map: handlers for a command (a click) or a notification of a control. A later
    // mapping of the same command and code takes the place of an earlier one.
    void MapCommand(UINT id, std::function<void()> handler);
    void MapNotify(UINT code, UINT id, std::function<void()> handler);
    void MapCommandRange(UINT first, UINT last, std::function<void(UINT id)> handler);
    template <class Derived>
    void MapCommand(UINT id, void (Derived::*handler)()) {
        MapCommand(id, [this, handler] { (static_cast<Derived*>(this)->*handler)(); });
    }
    template <class Derived>
    void MapNotify(UINT code, UINT id, void (Derived::*handler)()) {
        MapNotify(code, id, [this, handler] { (static_cast<Derived*>(this)->*handler)(); });
    }

private:
    struct Handler {
        UINT code;
        UINT first;
        UINT last;
        std::function<void(UINT)> call;
    };

    bool Open(CWnd* parent, bool modal);
    void CloseWindow();

    UINT templateId_ = 0;
    const platform::DialogTemplate* template_ = nullptr;
    CWnd* parent_ = nullptr;
    std::unique_ptr<platform::WindowModel> window_;
    std::vector<Handler> handlers_;
    int defaultId_ = 0;
};
