/*
 * Edits one short remark in a modal box. The text goes from MemoText into the edit control when
 * the box opens and comes back on OK, where it is checked before the box may close.
 */
#include "toolkit/MemoDialog.h"

#include "toolkit/RemarkCharacters.h"

CMemoDialog::CMemoDialog() : CDialog(kTemplateId) {
    MapCommand(IDOK, &CMemoDialog::OnBnClickedOk);
}

CMemoDialog::~CMemoDialog() = default;

void CMemoDialog::SetTexts(const CString& caption, const CString& label) {
    CaptionText = caption;
    LabelText = label;
}

void CMemoDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kEditId, MemoEdit);
}

BOOL CMemoDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(CaptionText);
    MemoEdit.SetWindowText(MemoText);
    MemoEdit.SetLimitText(kMaxCharacters);
    MemoEdit.SetFocus();
    if (CWnd* label = GetDlgItem(kLabelId)) {
        label->SetWindowText(LabelText);
    }
    // FALSE tells the dialog manager that the focus is already placed; TRUE would move it to the
    // first control of the template.
    return FALSE;
}

void CMemoDialog::OnBnClickedOk() {
    MemoText = MemoEdit.GetWindowText();
    if (!MemoText.IsEmpty() && (ContainsForbiddenChar(MemoText) || !FitsCodePage950(MemoText))) {
        MessageBox(u"附言欄位只允許輸入中英文及數字, 請重新輸入", u"附言", MB_ICONWARNING);
        return;
    }
    CDialog::OnOK();
}
