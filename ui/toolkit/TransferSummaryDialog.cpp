/*
 * Shows the three transfer texts, which the caller fills in before DoModal, and turns each way of
 * ending into a result. Only the handler of button 2 gives kConfirmed; the key filter, OnClose and
 * OnCancel all end with kRefused.
 */
#include "toolkit/TransferSummaryDialog.h"

#include "toolkit/DialogHandlers.h"

CATM_Trans_Dlg::CATM_Trans_Dlg() : CDialog(kTemplateId) {
    MapCommand(IDOK, &CATM_Trans_Dlg::OnBnClickedOk);
    MapCommand(IDCANCEL, &CATM_Trans_Dlg::OnBnClickedConfirm);
    MapNotify(EN_CHANGE, kToId, IgnoreCommand);
}

CATM_Trans_Dlg::~CATM_Trans_Dlg() = default;

void CATM_Trans_Dlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kFromId, FromText);
    DDX_Text(dx, kToId, ToText);
    DDX_Text(dx, kAmountId, AmountText);
}

// Button 2 shares its command with Esc and closing, which refuse: they never reach it.
BOOL CATM_Trans_Dlg::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
        EndDialog(kRefused);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(message);
}

void CATM_Trans_Dlg::OnClose() {
    EndDialog(kRefused);
}

void CATM_Trans_Dlg::OnCancel() {
    EndDialog(kRefused);
}

void CATM_Trans_Dlg::OnBnClickedOk() {
    // Ends with IDOK, the value of kRefused, so Enter refuses too.
    CDialog::OnOK();
}

void CATM_Trans_Dlg::OnBnClickedConfirm() {
    EndDialog(kConfirmed);
}
