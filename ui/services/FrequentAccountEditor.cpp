/*
 * Runs the modal editor of one frequent account. Setup fills the bank combo and draws the keypad
 * and account; after that, clicks and focus changes record in activeField which field the clear
 * button acts on and whether keypad digits are taken. The account is held as keypad tokens and
 * turned into digits only when they are needed, so the tokens are meaningful only with this
 * object's keypad. Confirming asks first, then checks bank, account, comment and e-mail in turn,
 * and ends with kOk when they pass. The countdown can end the dialog while a message box is open,
 * hence the HasEnded tests.
 */
#include "services/FrequentAccountEditor.h"

#include <algorithm>

#include "resources/templates/Template201.h"
#include "services/FrequentAccountFilters.h"
#include "services/FrequentAccountTexts.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"
#include "toolkit/BankCodeList.h"
#include "toolkit/DialogHandlers.h"
#include "toolkit/KeypadEntry.h"
#include "toolkit/RemarkCharacters.h"
#include "toolkit/TransferChecks.h"
#include "toolkit/TransferMessages.h"

using namespace template201;

namespace {

// Serves as both the dialog's brush and the labels' text background; if the two differed, the
// labels would show as patches.
constexpr COLORREF kGrey = RGB(234, 235, 235);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The editor's combo: parts of 6 characters or more, the institution's own kept, unsorted.
constexpr bank_list::BankCodeRule kEditorBanks{6, false, false, false};

constexpr const char16_t* kAskAdd = u"是否確定新增此筆常用轉入帳號資料";
constexpr const char16_t* kAskChange = u"是否確定修改此筆常用轉入帳號資料";
constexpr const char16_t* kBankMissing = u"請輸入轉入銀行代號";
constexpr const char16_t* kCommentMissing = u"請輸入備註/別名";
constexpr const char16_t* kCommentRefused =
    u"「備註/別名」欄位：\n一、須正體中文或英文字母。\n二、不得含有;+--=等特殊符號，或程式語法";
constexpr const char16_t* kEmailMalformed = u"Email格式錯誤，請重新輸入";
constexpr const char16_t* kEmailRefused = u"「Email」欄位不得含有:+--=等特殊符號，或程式語法";

// The accounts of the institution's own bank: 8 digits with one check digit, 14 digits with a
// check digit in each half, or a giro account of 15 digits.
bool OwnBankAccountPasses(const CString& digits) {
    switch (digits.GetLength()) {
        case 8:
            return AccountCheckDigitsPass(AccountRule::AtLeast8Whole, digits);
        case 14:
            return AccountCheckDigitsPass(AccountRule::Exact14Halves, digits);
        case 15:
            // The function returns a refusal text, or null when the account is acceptable, so null
            // is the pass.
            return AccountContentRefusal(AccountRule::Giro15, digits) == nullptr;
        default:
            return false;
    }
}

}  // namespace

// accountTokens is a second name for accountField.tokens, so accountField must stay declared
// before it.
CCommACCTMDFY::CCommACCTMDFY()
    : CDialog(kId),
      accountField(accountDisplay, kAccountWidth, kAccountWidth, false),
      accountTokens(accountField.tokens) {
    // A dialog that is not yet running cannot be ended, so a failure is only noted here and
    // OnInitDialog reports it. Generate is skipped when InitKey fails.
    keypadReady_ = keypad.InitKey() == 0 && keypad.Generate() == 0;
    MapCommand(kAccountDisplay, &CCommACCTMDFY::OnSelectAccountField);
    // Enter sends IDOK in a dialog; ignoring it keeps Enter from closing the editor past the
    // checks of BtnConfirm.
    MapCommand(IDOK, [] { IgnoreCommand(); });
    MapCommand(kConfirm, &CCommACCTMDFY::BtnConfirm);
    MapCommand(kClear, &CCommACCTMDFY::OnBtnClear);
    MapCommand(IDCANCEL, [this] { CallVirtualOnCancel(*this); });
    MapNotify(CBN_SELCHANGE, kBankCombo, &CCommACCTMDFY::OnSelChangeBankCode);
    // The control number less kFirstKey is the key's position, counted from 0, not the digit shown
    // on it.
    MapCommandRange(kFirstKey, kLastKey, [this](UINT id) { OnKeypadDigit(int(id) - kFirstKey); });
    MapNotify(CBN_SETFOCUS, kBankCombo, &CCommACCTMDFY::OnSetFocusBankCombo);
    MapNotify(EN_SETFOCUS, kEmailEdit, &CCommACCTMDFY::OnSetFocusEmail);
    MapNotify(EN_SETFOCUS, kCommentEdit, &CCommACCTMDFY::OnSetFocusComment);
    MapNotify(EN_CHANGE, kCommentEdit, &CCommACCTMDFY::OnChangeComment);
    MapNotify(EN_MAXTEXT, kCommentEdit, [] { IgnoreCommand(); });
}

CCommACCTMDFY::~CCommACCTMDFY() = default;

void CCommACCTMDFY::SetBankUpdates(const std::vector<std::string>& updates) {
    for (const std::string& entry : updates) {
        bankUpdates.push_back(Big5ToCString(entry));
    }
}

bool CCommACCTMDFY::SetAccountDigits(const CString& digits) {
    // The old account goes first, so a refused text leaves the field empty rather than keeping the
    // previous account.
    accountField.Clear();
    const std::string text = CStringToBig5(digits);
    if (text.empty() || keypad.EncodeDigits(text, accountTokens) != 0) {
        accountField.Clear();
        return false;
    }
    return true;
}

CString CCommACCTMDFY::GetAccountDigits() const {
    return CString::FromUtf8(accountField.Digits(keypad));
}

void CCommACCTMDFY::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kBankCombo, bankCombo);
    DDX_Control(dx, kEmailEdit, emailEdit);
    DDX_Control(dx, kCommentEdit, commentEdit);
    DDX_Control(dx, kAccountDisplay, accountDisplay);
    // The key controls need consecutive numbers from kFirstKey in the order of the keypad's
    // positions: keys[0] is bound to kFirstKey, keys[1] to the next.
    for (int k = 0; k < CVKB::kPositions; ++k) {
        DDX_Control(dx, kFirstKey + k, keys[static_cast<std::size_t>(k)]);
    }
    DDX_Control(dx, kCountdownLabel, countdownLabel);
    // Each DDV_MaxChars follows the DDX_Text of its own field, because it checks the control
    // exchanged last.
    DDX_Text(dx, kCommentEdit, comment);
    DDV_MaxChars(dx, comment, kCommentLimit);
    DDX_Text(dx, kEmailEdit, email);
    DDV_MaxChars(dx, email, kEmailLimit);
}

BOOL CCommACCTMDFY::OnInitDialog() {
    // The base call runs the data exchange that attaches the controls, so it must come before
    // anything that uses them.
    CDialog::OnInitDialog();
    dialog_countdown::Start(*this, countdownLabel, countdown, countdown);
    dialogBrush.CreateSolidBrush(kGrey);
    if (!keypadReady_) {
        EndDialog(rc::kException);
        return TRUE;
    }
    ApplyBankList();
    RefreshKeypad();
    // Only addFromList starts blank. An addition with addFromPage goes on to the preselection
    // below, as a change does.
    if (addFromList == 1) {
        bankCombo.SetCurSel(0);
        Checked(accountField.DrawBlank());
        return TRUE;
    }
    CString wanted;
    // Bank 7 becomes "007" and is compared with the first three characters of each item; -1
    // becomes "-01", which matches no numeric code.
    wanted.Format("%03d", bankNumber);
    const int count = bankCombo.GetCount();
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i) {
        if (bankCombo.GetLBText(i).Left(3) == wanted) {
            found = i;
        }
    }
    // Without a match this is -1 and nothing is selected. Selecting from code sends no
    // CBN_SELCHANGE, so bankCode keeps the value the caller set.
    bankCombo.SetCurSel(found);
    DrawAccount(false);
    return TRUE;
}

void CCommACCTMDFY::ApplyBankList() {
    bankEntries = bank_list::BankEntries(bankListText);
    bankCombo.ResetContent();
    for (const CString& item :
         bank_list::BankCodeItems(bankListText, bankUpdates, hasBankUpdates, kEditorBanks)) {
        // Inserting at -1 appends and, unlike AddString, never sorts, so the order of
        // BankCodeItems is kept.
        bankCombo.InsertString(-1, item);
    }
    // Item 0 counts as no bank chosen, both in OnSelChangeBankCode and in BtnConfirm.
    bankCombo.SetCurSel(0);
}

void CCommACCTMDFY::RefreshKeypad() {
    keypad_entry::ShowKeyCaptions(keypad, keys);
}

void CCommACCTMDFY::DrawAccount(bool active) {
    Checked(accountField.Draw(keypad, active));
}

void CCommACCTMDFY::ClearAccount() {
    accountField.Clear();
    DrawAccount(true);
}

bool CCommACCTMDFY::Warn(const CString& text) {
    MessageBox(text, u"", MB_OK | MB_ICONWARNING);
    // The box runs its own message loop, so the timer goes on behind it. On false the caller must
    // leave the controls alone.
    return !HasEnded();
}

void CCommACCTMDFY::Checked(int drawResult) {
    if (drawResult != 0) {
        EndDialog(rc::kException);
    }
}

void CCommACCTMDFY::OnSelectAccountField() {
    activeField = kAccountField;
    DrawAccount(true);
    // Taking the focus from an edit or the combo means that going back there sends its focus
    // notification again, which moves activeField back.
    accountDisplay.SetFocus();
}

void CCommACCTMDFY::OnSetFocusBankCombo() {
    activeField = kBankField;
    DrawAccount(false);
}

void CCommACCTMDFY::OnSetFocusComment() {
    activeField = kCommentField;
    DrawAccount(false);
}

void CCommACCTMDFY::OnSetFocusEmail() {
    activeField = kEmailField;
    DrawAccount(false);
}

void CCommACCTMDFY::OnSelChangeBankCode() {
    const int chosen = bankCombo.GetCurSel();
    // Covers both item 0 and -1 for no selection; bankCode then stays as it was.
    if (chosen <= 0) {
        return;
    }
    bankCode = bankCombo.GetLBText(chosen).Left(3);
    DrawAccount(false);
}

void CCommACCTMDFY::OnKeypadDigit(int position) {
    if (activeField != kAccountField) {
        return;
    }
    // With 16 digits entered, the next key brings the warning and is not appended.
    if (accountField.IsFull()) {
        Warn(AccountLimitRefusal(kAccountWidth));
        return;
    }
    accountField.Append(keypad, position);
    DrawAccount(true);
}

void CCommACCTMDFY::OnBtnClear() {
    switch (activeField) {
        case kBankField:
            // bankCode is left alone; BtnConfirm refuses item 0, and the next real choice
            // overwrites it.
            bankCombo.SetCurSel(0);
            return;
        case kAccountField:
            ClearAccount();
            return;
        case kCommentField:
            comment.Empty();
            commentEdit.SetWindowText(CString());
            return;
        case kEmailField:
            email.Empty();
            emailEdit.SetWindowText(CString());
            return;
        default:
            return;
    }
}

void CCommACCTMDFY::OnChangeComment() {
    // Lifts the tighter limit an earlier cut may have set, so that typing works again after a
    // deletion.
    commentEdit.SetLimitText(kCommentLimit);
    CString text = commentEdit.GetWindowText();
    if (text.GetLength() <= kCommentLength) {
        return;
    }
    // The characters past the tenth go at once, so that a long preset cannot nest a notification
    // a character; setting the text notifies once more and finds it short enough.
    commentEdit.SetWindowText(text.Left(kCommentLength));
    // A 12-character text is cut to 10 and the limit becomes 10, which stops further typing. This
    // must come after SetWindowText, whose nested notification sets the limit back to 20.
    commentEdit.SetLimitText(static_cast<UINT>(commentEdit.GetWindowText().GetLength()));
}

void CCommACCTMDFY::BtnConfirm() {
    const bool adding = addFromPage == 1 || addFromList == 1;
    // Even an OK counts for nothing if the countdown ended the dialog while the question was open.
    if (MessageBox(adding ? kAskAdd : kAskChange, u"", MB_OKCANCEL | MB_ICONQUESTION) != IDOK ||
        HasEnded()) {
        return;
    }
    if (bankCombo.GetCurSel() == 0) {
        Warn(kBankMissing);
        return;
    }
    if (accountField.IsEmpty()) {
        Warn(transfer_text::kAccountMissing);
        return;
    }
    // Evaluation stops at the first failure, so the user gets one warning at a time.
    if (!AccountPasses() || !CommentPasses() || !EmailPasses()) {
        return;
    }
    EndDialog(rc::kOk);
}

bool CCommACCTMDFY::AccountPasses() {
    // Check digits are tested only for the institution's own bank; an account at another bank
    // passes whatever its length, once it is not empty.
    if (bankCode != bank_list::kOwnBank || OwnBankAccountPasses(GetAccountDigits())) {
        return true;
    }
    if (Warn(transfer_text::kAccountInvalid)) {
        activeField = kAccountField;
        ClearAccount();
    }
    return false;
}

bool CCommACCTMDFY::CommentPasses() {
    comment = commentEdit.GetWindowText();
    // The trimmed text is what the caller receives, and a comment of blanks alone counts as
    // missing.
    comment.Trim();
    if (comment.IsEmpty()) {
        Warn(kCommentMissing);
        return false;
    }
    const bool adding = addFromPage == 1 || addFromList == 1;
    // Text the code page cannot hold would reach the bank altered. A changed comment is not
    // filtered, but it must not break the record text.
    if (!FitsCodePage950(comment) || (adding && CheckCommentWords(comment) != 0) ||
        CommentBreaksRecord(comment)) {
        Warn(kCommentRefused);
        return false;
    }
    return true;
}

bool CCommACCTMDFY::EmailPasses() {
    email = emailEdit.GetWindowText();
    // The e-mail is optional, so an empty field passes.
    if (email.IsEmpty()) {
        return true;
    }
    if (!FitsCodePage950(email)) {
        Warn(kEmailMalformed);  // it would reach the bank altered
        return false;
    }
    CStringArray addresses;
    // With "a;b" both parts are checked, and one bad address refuses the whole field.
    SplitCStringWithTail(addresses, email, u";");
    for (const CString& address : addresses) {
        if (IsValidEmail(CStringToBig5(address)) == 0) {
            Warn(kEmailMalformed);
            return false;
        }
        if (CheckEmailWords(address) != 0) {
            Warn(kEmailRefused);
            return false;
        }
    }
    return true;
}

void CCommACCTMDFY::OnTimer(UINT_PTR id) {
    dialog_countdown::Tick(*this, countdownLabel, countdown);
    CDialog::OnTimer(id);
}

HBRUSH CCommACCTMDFY::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
    CDialog::OnCtlColor(dc, control, ctlColor);
    if (ctlColor == CTLCOLOR_STATIC && control != nullptr) {
        const int id = control->GetDlgCtrlID();
        if (id == kCountdownLabel || id == IDC_STATIC) {
            dc->SetBkColor(kGrey);
        } else if (id == kEmailEdit || id == kCommentEdit) {
            // A disabled or read-only edit asks for its colours as a static control, so the edits
            // need their white background set here.
            dc->SetBkColor(kWhite);
        }
    }
    // Replaces the brush of the base class for every control; being a member, it lives as long as
    // the dialog needs it.
    return dialogBrush;
}
