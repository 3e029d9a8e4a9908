/*
 * Runs a small dialog whose handlers write what they saw into public fields, for a test to read
 * after the dialog ends. The constructor ties commands and notifications to handlers,
 * initialisation binds and fills the controls, and the timer counts down to an automatic end. Each
 * way out passes EndDialog its own result, which tells the test how the dialog closed.
 */
#include "support/TestDialog.h"

#include "base/Clock.h"

namespace test_dialog {
namespace {

using enum platform::ControlKind;
using namespace platform::dlg;

constexpr platform::ControlTemplate kControls[] = {
    {kConfirm, Button, u"確認\r\nENTER", 10, 100, 50, 20, DefaultButton},
    {kAsk, Button, u"詢問", 70, 100, 50, 20},
    {IDCANCEL, Button, u"取消", 130, 100, 50, 20},
    {kEdit, Edit, u"", 10, 10, 80, 12, AutoHScroll},
    {kCombo, ComboBox, u"", 10, 30, 120, 80, VScroll},
    {kPicture, Picture, u"", 140, 10, 40, 12, Notify | Sunken},
    {kKey, Button, u"0", 10, 60, 20, 14, OwnerDraw},
    {kCountdown, Label, u"", 150, 30, 20, 8},
    {IDC_STATIC, Label, u"秒後自動登出", 150, 40, 50, 8},
    {IDOK, Button, u"OK", 5, 130, 16, 14, Hidden},
};

}  // namespace

// The header declares this object extern, which gives the constexpr definition external linkage so
// that other sources can use it.
constexpr platform::DialogTemplate kTemplate{
    kTemplateId, u"測試", {u"新細明體", 12}, 200, 150, Caption | ModalFrame | Centred, kControls};

TestDialog::TestDialog() : CDialog(kTemplate) {
    MapCommand(kConfirm, &TestDialog::OnConfirm);
    MapCommand(kAsk, &TestDialog::OnAsk);
    MapCommand(kPicture, [this] { ++pictureClicks; });
    MapCommand(IDOK, [this] { commands.push_back(IDOK); });
    MapNotify(CBN_SELCHANGE, kCombo, [this] {
        choices.push_back(static_cast<CComboBox*>(GetDlgItem(kCombo))->GetCurSel());
    });
    MapNotify(EN_SETFOCUS, kEdit, [this] { focusChanges.push_back(kEdit); });
    MapNotify(CBN_SETFOCUS, kCombo, [this] { focusChanges.push_back(kCombo); });
    MapNotify(EN_CHANGE, kEdit,
              [this] { editChanges.push_back(GetDlgItem(kEdit)->GetWindowText()); });
    MapNotify(EN_MAXTEXT, kEdit, [this] { ++maxTextCount; });
}

// Binding the label and key to their members lets OnTimer write to the label directly and gives
// the key its own DrawItem.
void TestDialog::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, kCountdown, countdownLabel);
    DDX_Control(dx, kKey, key);
    DDX_Text(dx, kEdit, editText);
    DDV_MaxChars(dx, editText, kMaxChars);
}

BOOL TestDialog::OnInitDialog() {
    // The base call comes first, so that the controls are bound before the code below and the
    // timer use them.
    CDialog::OnInitDialog();
    dialogBrush_.CreateSolidBrush(RGB(234, 235, 235));
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kCombo));
    combo->AddString(u"==請選擇==");
    combo->AddString(u"700 郵局");
    combo->AddString(u"004 臺灣銀行\r");  // as a bank-list entry ends
    combo->SetCurSel(0);
    if (countdown >= 0) {
        SetTimer(1, 1000);
    }
    return TRUE;
}

BOOL TestDialog::PreTranslateMessage(MSG* message) {
    // Recorded before the filter, so refused key presses appear in keys as well.
    keys.push_back(*message);
    if (refuseKeys && message->message == WM_KEYDOWN) {
        MessageBox(u"為避免交易資料遭竄改，\n請使用畫面上的數字鍵盤", u"", MB_OK);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(message);
}

// With a countdown of 2, the ticks show "002" and "001"; the third shows "000", waits a second and
// ends the dialog with 9950.
void TestDialog::OnTimer(UINT_PTR /*id*/) {
    CString text;
    if (countdown < 1) {
        countdownLabel.SetWindowText(u"000");
        // Sleep holds up this thread, so the label is redrawn first to show "000" during that last
        // second.
        countdownLabel.RedrawWindow();
        Sleep(1000);
        KillTimer(1);
        EndDialog(9950);
        return;
    }
    text.Format("%03d", countdown);
    countdownLabel.SetWindowText(text);
    --countdown;
}

HBRUSH TestDialog::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
    CDialog::OnCtlColor(dc, control, ctlColor);
    // Compares addresses, which works because the label control is bound to this very member.
    if (control == &countdownLabel) {
        dc->SetTextColor(RGB(255, 0, 0));
        dc->SetBkColor(RGB(234, 235, 235));
    }
    return dialogBrush_;
}

void TestDialog::OnConfirm() {
    commands.push_back(kConfirm);
    commandThread = std::this_thread::get_id();
    EndDialog(confirmResult);
}

void TestDialog::OnAsk() {
    commands.push_back(kAsk);
    askAnswer = MessageBox(u"是否確定", u"詢問", MB_OKCANCEL | MB_ICONQUESTION);
    // Read after the question box has closed but before this handler ends the dialog, so it is
    // true only if something else ended it meanwhile.
    endedDuringAsk = HasEnded();
    EndDialog(askAnswer == IDOK ? 0 : 8990);
}

void KeyButton::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = item->hDC;
    dc->FillSolidRect(item->rcItem,
                      (item->itemState & ODS_SELECTED) != 0 ? RGB(255, 0, 0) : RGB(255, 255, 255));
}

}  // namespace test_dialog
