#include "toolkit/DialogHandlers.h"

#include "base/Clock.h"
#include "session/ResultCodes.h"
#include "toolkit/ColorStatic.h"
#include "toolkit/TransferMessages.h"
#include "window/Dialog.h"

namespace {

constexpr UINT_PTR kCountdownTimer = 1;
constexpr int kCardHintId = 1024;
constexpr int kCountdownId = 1025;

bool TakesDialogBackground(const CWnd* control, UINT ctlColor) {
    if (ctlColor != CTLCOLOR_STATIC) {
        return false;
    }
    const int id = control != nullptr ? control->GetDlgCtrlID() : -1;
    return id == kCardHintId || id == kCountdownId || id == -1;
}

}  // namespace

void CallBaseOnCancel(CDialog& dialog) {
    dialog.CDialog::OnCancel();
}

void CallVirtualOnCancel(CDialog& dialog) {
    dialog.OnCancel();
}

BOOL BlockKeysPreTranslateMessage(CDialog& dialog, MSG* message) {
    if (message->message == WM_KEYDOWN) {
        dialog.MessageBox(transfer_text::kUseOnScreenKeypad, u"", MB_OK);
        return TRUE;
    }
    return dialog.CDialog::PreTranslateMessage(message);
}

void ConfirmDialogCancel(CDialog& dialog) {
    dialog.EndDialog(rc::kCancelled);
}

void ConfirmDialogOnTimer(CDialog& dialog, CColorStatic& countdown, int& remainingSeconds) {
    countdown.TextColor = RGB(255, 0, 0);
    countdown.RedrawWindow();
    CString shown;
    if (remainingSeconds < 1) {
        shown.Format("%03d", 0);
        countdown.SetWindowText(shown);
        countdown.UpdateWindow();  // shown during the last second
        Sleep(1000);
        dialog.KillTimer(kCountdownTimer);
        dialog.EndDialog(rc::kCountdownExpired);
        return;
    }
    shown.Format("%03d", remainingSeconds);
    countdown.SetWindowText(shown);
    --remainingSeconds;
}

HBRUSH ConfirmDialogOnCtlColor(CWnd& dialog, CDC* dc, CWnd* control, UINT ctlColor,
                               const CBrush& brush) {
    dialog.CWnd::OnCtlColor(dc, control, ctlColor);
    if (TakesDialogBackground(control, ctlColor)) {
        dc->SetBkColor(kConfirmDialogColour);
    }
    return brush;
}
