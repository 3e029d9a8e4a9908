/*
 * Shows a modal two-button warning whose four texts are held as members with default wording. The
 * texts reach the controls once, in OnInitDialog, so a setter called later does not change what is
 * on screen.
 */
#include "toolkit/AlertBox.h"

#include "toolkit/DialogHandlers.h"

AlertBox::AlertBox()
    : CDialog(kTemplateId),
      AlertMessage(
          u"本頁面為轉帳服務，無身分驗證功能。警政署統計，每日受詐騙金額近3億元，"
          u"聽到穩賺不賠或保證獲利，請慎防詐騙！"),
      AlertTitle(u"請勿依他人指示操作"),
      OkCaption(u"確認(Y)"),
      CancelCaption(u"取消(N)") {
    // Cancelling goes straight to the base class and ends the dialog with IDCANCEL.
    MapCommand(IDCANCEL, [this] { CallBaseOnCancel(*this); });
    MapCommand(IDOK, &AlertBox::OnBnClickedOk);
}

AlertBox::~AlertBox() = default;

void AlertBox::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kMessageId, MessageStatic);
    DDX_Control(dx, kTitleId, TitleStatic);
    DDX_Control(dx, IDOK, OkButton);
    DDX_Control(dx, IDCANCEL, CancelButton);
}

BOOL AlertBox::OnInitDialog() {
    // The base call comes first because it runs the data exchange that binds the control members
    // used below.
    CDialog::OnInitDialog();
    TitleStatic.TextColor = RGB(255, 0, 0);
    TitleStatic.RedrawWindow();
    MessageStatic.SetWindowText(AlertMessage);
    TitleStatic.SetWindowText(AlertTitle);
    OkButton.SetWindowText(OkCaption);
    CancelButton.SetWindowText(CancelCaption);
    return TRUE;
}

void AlertBox::OnBnClickedOk() {
    CDialog::OnOK();
}
