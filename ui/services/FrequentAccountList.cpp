/*
 * Runs the account list dialog, turning entry texts into list rows and back. The entries and the
 * maximum must be set before DoModal, because OnInitDialog fills the rows and counts from them.
 * After that the rows lead: each handler that changes a row then calls ListToEntries, which
 * rebuilds the entries and refreshes the counts, and OK builds the result from the entries. Adding
 * and changing share one editor object, so its fields are set anew before each run. The remaining
 * seconds travel to the editor and back.
 */
#include "services/FrequentAccountList.h"

#include <algorithm>
#include <climits>

#include "resources/templates/Template200.h"
#include "services/FrequentAccountTexts.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"
#include "toolkit/DialogHandlers.h"
#include "toolkit/TransferChecks.h"
#include "toolkit/TransferMessages.h"

using namespace template200;

namespace {

constexpr COLORREF kGrey = RGB(234, 235, 235);
constexpr COLORREF kRed = RGB(255, 0, 0);

struct Column {
    const char16_t* heading;
    int width;
};
constexpr Column kColumns[] = {
    {u"轉入行庫 Transferee BankID", 210},
    {u"轉入帳號 Transferee A/C", 200},
    {u"備註/別名 Comment/Alias", 200},
    {u"Email", 200},
};

// Labels whose text background OnCtlColor turns grey. The limit label is not among them;
// OnInitDialog gives it its own colour and brush.
constexpr int kGreyLabels[] = {kCountdownLabel, kCountLabel, kRemainingLabel, IDC_STATIC};

constexpr const char* kListFull = "已達系統允許資料筆數值(最大筆數為:%02d)";
constexpr const char* kLimitText =
    "每一晶片金融卡最多得設定%d戶，如該晶片金融卡於2年內未登入VEXTAL，將全部刪除。";
constexpr const char16_t* kCommentUsed = u"備註/別名欄位資料重複！";
constexpr const char16_t* kChooseToChange = u" 請選擇一個項目 \n";
constexpr const char16_t* kChooseToDelete = u"請選擇一個項目";
constexpr const char16_t* kAskDelete = u"是否確定刪除以上勾選１筆資料";

// Saturates instead of cutting off high bits: a plain cast of 4294967297 would typically give 1,
// here it gives INT_MAX.
int ClampedInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

void Paint(CColorStatic& label, COLORREF text) {
    label.TextColor = text;
    label.RedrawWindow();
}

}  // namespace

CCommACCTSet::CCommACCTSet() : CDialog(kId) {
    MapCommand(IDOK, &CCommACCTSet::OnBnClickedOk);
    MapCommand(IDCANCEL, [this] { CallVirtualOnCancel(*this); });
    MapCommand(kAdd, &CCommACCTSet::OnBnClickedBtnAdd);
    MapCommand(kModify, &CCommACCTSet::OnBnClickedBtnModify);
    MapCommand(kDelete, &CCommACCTSet::OnBnClickedBtnDelete);
}

CCommACCTSet::~CCommACCTSet() = default;

void CCommACCTSet::SetBankUpdates(const std::vector<std::string>& updates) {
    for (const std::string& entry : updates) {
        bankUpdates.push_back(Big5ToCString(entry));
    }
}

void CCommACCTSet::SetEntriesAndLimit(const std::vector<std::string>& entryTexts,
                                      std::string_view maximum) {
    for (const std::string& entry : entryTexts) {
        entries.push_back(Big5ToCString(entry));
    }
    maximumCount = ClampedInt(LeadingInteger(maximum));
}

void CCommACCTSet::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kList, listControl);
    DDX_Control(dx, kCountdownLabel, countdownLabel);
    DDX_Control(dx, kCountLabel, countLabel);
    DDX_Control(dx, kLimitLabel, limitLabel);
    DDX_Control(dx, kRemainingLabel, remainingLabel);
}

BOOL CCommACCTSet::OnInitDialog() {
    CDialog::OnInitDialog();
    Paint(countLabel, kRed);
    Paint(remainingLabel, kRed);
    dialog_countdown::Start(*this, countdownLabel, countdown, dialog_countdown::kStart);
    dialogBrush.CreateSolidBrush(kGrey);
    // The columns are inserted before FillList runs, since the texts it sets belong to them.
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        listControl.InsertColumn(i, kColumns[i].heading, LVCFMT_LEFT, kColumns[i].width);
    }
    listControl.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    FillList();
    CString limit;
    limit.Format(kLimitText, maximumCount);
    limitLabel.SetWindowText(limit);
    limitLabel.BkColor = kGrey;
    limitLabel.Brush.CreateSolidBrush(kGrey);
    limitLabel.RedrawWindow();
    return TRUE;
}

void CCommACCTSet::FillList() {
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        // Row i shows entry i. InsertItem creates the row with its bank code, and the other
        // columns can be set only once the row exists.
        const AccountEntryColumns columns = EntryColumns(entries[static_cast<std::size_t>(i)]);
        listControl.InsertItem(i, columns.bank);
        listControl.SetItemText(i, kAccountColumn, columns.account);
        listControl.SetItemText(i, kCommentColumn, columns.comment);
        listControl.SetItemText(i, kEmailColumn, columns.email);
    }
    ShowCounts(static_cast<int>(entries.size()));
}

// Rebuilds all entries from the rows, so entry and row indexes match again after an insertion or
// deletion. Empty columns come back as "null": a row with 004, 123 and nothing else becomes
// "004123\nnull\nnull". Call it after every change to the rows, as IsCommentUsed and OnBnClickedOk
// read only the entries.
void CCommACCTSet::ListToEntries() {
    entries.clear();
    const int rows = listControl.GetItemCount();
    for (int row = 0; row < rows; ++row) {
        entries.push_back(EntryText({listControl.GetItemText(row, kBankColumn),
                                     listControl.GetItemText(row, kAccountColumn),
                                     listControl.GetItemText(row, kCommentColumn),
                                     listControl.GetItemText(row, kEmailColumn)}));
    }
    ShowCounts(rows);
}

void CCommACCTSet::ShowCounts(int rows) {
    CString text;
    text.Format("%d", rows);
    countLabel.SetWindowText(text);
    // With a maximum of 20 and 3 rows the labels read 3 and 17.
    text.Format("%d", maximumCount - rows);
    remainingLabel.SetWindowText(text);
}

// Compares with the raw entry text, in which an absent comment reads "null". An empty candidate
// therefore does not match such entries, so several accounts can go without a comment, while a
// candidate "null" does match them.
int CCommACCTSet::IsCommentUsed(const CString& candidate) const {
    for (const CString& entry : entries) {
        CStringArray parts;
        if (SplitCStringWithTail(parts, entry, u"\n") > 1 && parts[1] == candidate) {
            return -1;
        }
    }
    return 0;
}

void CCommACCTSet::Warn(const CString& text) {
    MessageBox(text, u"", MB_OK | MB_ICONWARNING);
}

int CCommACCTSet::RunEditor() {
    editor.bankListText = bankListText;
    if (hasBankUpdates == 1) {
        editor.hasBankUpdates = 1;
        editor.bankUpdates = bankUpdates;
    }
    // The list's timer stops while the editor counts down, so that the shared seconds are not
    // counted twice. The editor starts from the list's value, and what it has left is read back
    // before the timer starts again.
    KillTimer(dialog_countdown::kTimerId);
    editor.countdown = countdown;
    const int result = static_cast<int>(editor.DoModal());
    countdown = editor.countdown;
    SetTimer(dialog_countdown::kTimerId, dialog_countdown::kPeriod);
    // The list itself may have ended while the editor was open. Reporting a cancel then keeps the
    // callers from changing rows.
    return HasEnded() ? rc::kDialogCancelled : result;
}

void CCommACCTSet::SetRow(int row, const CCommACCTMDFY& values) {
    listControl.SetItemText(row, kBankColumn, values.bankCode);
    listControl.SetItemText(row, kAccountColumn, values.GetAccountDigits());
    listControl.SetItemText(row, kCommentColumn, values.comment);
    listControl.SetItemText(row, kEmailColumn, values.email);
}

void CCommACCTSet::OnBnClickedBtnAdd() {
    // A full list is refused before the editor opens. A maximum of 0 refuses every addition.
    if (listControl.GetItemCount() >= maximumCount) {
        CString text;
        text.Format(kListFull, maximumCount);
        Warn(text);
        return;
    }
    // The editor still holds the values of its last run, so an addition has to clear them.
    editor.bankNumber = -1;
    editor.addFromList = 1;
    editor.accountField.Clear();
    editor.comment.Empty();
    editor.email.Empty();
    if (RunEditor() != rc::kOk) {
        return;
    }
    // Checked only after the editor has closed: a duplicate comment drops the typed account, and
    // the next Add starts with empty fields.
    if (IsCommentUsed(editor.comment) == -1) {
        Warn(kCommentUsed);
        return;
    }
    const int row = listControl.InsertItem(listControl.GetItemCount(), editor.bankCode);
    SetRow(row, editor);
    ListToEntries();
}

void CCommACCTSet::OnBnClickedBtnModify() {
    const int row = listControl.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        Warn(kChooseToChange);
        return;
    }
    // An account the keypad cannot hold is not handed to it; the row can still be deleted.
    if (!editor.SetAccountDigits(listControl.GetItemText(row, kAccountColumn))) {
        Warn(transfer_text::kAccountInvalid);
        return;
    }
    const CString bank = listControl.GetItemText(row, kBankColumn);
    const CString oldComment = listControl.GetItemText(row, kCommentColumn);
    editor.bankCode = bank;
    editor.comment = oldComment;
    editor.email = listControl.GetItemText(row, kEmailColumn);
    // The bank column holds text, so "004" is handed over as 4.
    editor.bankNumber = ClampedInt(LeadingInteger(bank.ToUtf8()));
    editor.addFromList = 0;
    if (RunEditor() != rc::kOk) {
        return;
    }
    // An unchanged comment skips the search, which would otherwise find this row's own entry and
    // refuse every change that keeps the comment.
    if (editor.comment != oldComment && IsCommentUsed(editor.comment) == -1) {
        Warn(kCommentUsed);
        return;
    }
    SetRow(row, editor);
    ListToEntries();
}

void CCommACCTSet::OnBnClickedBtnDelete() {
    const int row = listControl.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        Warn(kChooseToDelete);
        return;
    }
    // The countdown can run out while the question is open, so HasEnded is asked again even after
    // OK, and the row is then left alone.
    if (MessageBox(kAskDelete, u"", MB_OKCANCEL | MB_ICONQUESTION) != IDOK || HasEnded()) {
        return;
    }
    listControl.DeleteItem(row);
    ListToEntries();
}

void CCommACCTSet::OnBnClickedOk() {
    // Reads the entries, not the rows; this holds because every change to a row has already gone
    // through ListToEntries.
    resultText = FrequentAccountListText(entries);
    EndDialog(rc::kOk);
}

void CCommACCTSet::OnTimer(UINT_PTR id) {
    dialog_countdown::Tick(*this, countdownLabel, countdown);
    CDialog::OnTimer(id);
}

HBRUSH CCommACCTSet::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
    // The base class is called for its effect on the device context only. Its brush is dropped,
    // and the dialog's own brush is returned for every control.
    CDialog::OnCtlColor(dc, control, ctlColor);
    if (ctlColor == CTLCOLOR_STATIC && control != nullptr &&
        std::find(std::begin(kGreyLabels), std::end(kGreyLabels), control->GetDlgCtrlID()) !=
            std::end(kGreyLabels)) {
        dc->SetBkColor(kGrey);
    }
    return dialogBrush;
}
