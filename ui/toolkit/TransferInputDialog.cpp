/*
 * Runs a transfer input dialog whose controls, lists and checks are chosen by the TransferVariant
 * row given to the constructor. Keypad presses go to the field in activeField and are kept as
 * tokens, which are decoded when drawn, checked or written. accountTokens holds the account to be
 * sent, and transfereeSource tells its origin: 1 the agreed list, 2 typed, 3 the common list. The
 * setters must run before DoModal, because OnInitDialog fills the controls from their data.
 * BtnConfirm runs the row's steps in order, and they write the results into the form.
 */
#include "toolkit/TransferInputDialog.h"

#include <algorithm>
#include <span>

#include "base/DebugOutput.h"
#include "resources/StringTable.h"
#include "resources/templates/TransferInputIds.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"
#include "toolkit/AlertBox.h"
#include "toolkit/BankCodeList.h"
#include "toolkit/CardAccountCombo.h"
#include "toolkit/DialogHandlers.h"
#include "toolkit/KeypadDialogColors.h"
#include "toolkit/KeypadEntry.h"
#include "toolkit/MemoDialog.h"
#include "toolkit/SecretWipe.h"
#include "toolkit/TransferLists.h"
#include "toolkit/TransferMessages.h"
#include "window/MessageLoop.h"

using namespace transfer_input;

namespace {

constexpr COLORREF kGrey = RGB(234, 235, 235);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kSourceWidth = 14;

constexpr const char16_t* kExplained =
    u"說明：\n1.「附言(給自己)」：\n(1)"
    u"提供您於儲金簿上印錄該筆轉帳之備註文字，最多可輸入15個中文字或"
    u"英數字，考量儲金簿印錄空間，僅印錄前5個字於您的儲金簿內，完整資訊請以雲岫驛站(含APP)"
    u"或霞蔚櫃員"
    u"機查詢。"
    u"\n(2)如您未輸入任何文字，則您的儲金簿該筆轉帳將印錄轉入之存簿帳號。"
    u"\n2.「附言(給對方)"
    u"」：\n提供您留言給對方，您所輸入的備註文字是否顯示於受款人存摺或網路上查詢之"
    u"明細，須視各金融機構規定辦理；如轉入戶為郵局帳戶，僅印錄前5個字於受款人儲金簿內，完整資訊請以"
    u"雲"
    u"岫驛站(含APP)或霞蔚櫃員機查詢。"
    u"\n3.如轉入戶為郵局帳戶，另可設定轉入戶顯示方式，顯示您的帳號末5碼或戶名，供受款人知悉。";

// The labels painted on the dialog's grey.
constexpr int kGreyLabels[] = {kPinLabel,      kCountdownLabel, kPinCountOpen, kPinCountLabel,
                               kPinCountClose, kHelpText,       kOwnBankLabel, IDC_STATIC};

// The controls of the PIN, hidden when the reader takes the PIN.
constexpr int kPinControls[] = {kPinLabel, kPinCountOpen, kPinCountLabel, kPinCountClose,
                                kPinDisplay};

// Fills up with zeros to 14 characters: "123456" becomes "00000000123456". A longer text is not
// cut.
std::string PaddedLeft(std::string text) {
    if (text.size() < static_cast<std::size_t>(kSourceWidth)) {
        text.insert(0, kSourceWidth - text.size(), '0');
    }
    return text;
}

std::string SourceAccountOf(const transactionForm& form, SourceAccount rule) {
    switch (rule) {
        case SourceAccount::NormalisedIssuer: {
            std::string account = form.IssuerAccount;
            if (account.size() > static_cast<std::size_t>(kSourceWidth)) {
                // All leading zeros go, not only the surplus, and PaddedLeft puts back what is
                // needed: "0000012345678901" becomes "12345678901" and then "00012345678901". A
                // text of zeros only is emptied and ends as 14 zeros.
                account.erase(0, account.find_first_not_of('0'));
            }
            return PaddedLeft(account);
        }
        case SourceAccount::PaddedIssuer:
            return PaddedLeft(form.IssuerAccount);
        case SourceAccount::Giro:
            return form.DADAAccount;
        case SourceAccount::AsHeld:
        // For CardAccounts this value lasts only until FillFromAccountCombo replaces it with the
        // account chosen in the combo.
        case SourceAccount::CardAccounts:
            return form.IssuerAccount;
        case SourceAccount::Last14: {
            // The zeros in front make the text at least 14 long, so the substr below stays in
            // range even for an empty account.
            const std::string padded = std::string(kSourceWidth, '0') + form.IssuerAccount;
            return padded.substr(padded.size() - kSourceWidth);
        }
    }
    return {};
}

bool Contains(std::span<const int> ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// The KeypadField members keep the addresses of the display controls. Those are bound to their
// windows later, in DoDataExchange, so nothing is drawn from here.
TransferInputDialog::TransferInputDialog(const TransferVariant& row)
    : CDialog(row.templateId),
      variant(row),
      typedAccountTokens(accountDisplay, row.accountDigits, row.accountDigits, false),
      amountTokens(amountDisplay, kAmountDigits, kAmountDigits, false),
      pinTokens(pinDisplay, kPinWidth, pin_step::kMaxDigits, true) {
    // A failure is only remembered; RefreshKeypad ends the dialog for it once the dialog is open.
    keypadReady_ = keypad.InitKey() == 0;
    MapCommandRange(kFirstKey, kLastKey, [this](UINT id) { OnKeypadDigit(int(id) - kFirstKey); });
    MapCommand(kConfirm, &TransferInputDialog::BtnConfirm);
    MapCommand(kClear, &TransferInputDialog::OnBtnClear);
    MapCommand(IDCANCEL, [this] { CallVirtualOnCancel(*this); });
    MapNotify(EN_SETFOCUS, kVerifyCodeEdit, &TransferInputDialog::OnSetFocusVerifyCode);
    MapCommand(kAccountDisplay, &TransferInputDialog::OnSelectAccountField);
    MapCommand(kAmountDisplay, &TransferInputDialog::OnSelectAmountField);
    MapCommand(kPinDisplay, &TransferInputDialog::OnSelectPinField);
    MapNotify(CBN_SELCHANGE, kAgreedCombo, &TransferInputDialog::OnSelChangeAgreedAccount);
    MapNotify(CBN_SELCHANGE, kCommonCombo, &TransferInputDialog::OnSelChangeCommonAccount);
    // Enter sends IDOK by default. It gets a handler of its own here, so that only the kConfirm
    // button runs the confirmation steps.
    MapCommand(IDOK, [] { IgnoreCommand(); });
    MapNotify(CBN_SETFOCUS, kAgreedCombo, &TransferInputDialog::OnSetFocusAgreedCombo);
    MapNotify(CBN_SETFOCUS, kCommonCombo, &TransferInputDialog::OnSetFocusCommonCombo);
    MapCommand(kBack, &TransferInputDialog::OnBtnBack);
    if (row.sourceAccount == SourceAccount::CardAccounts) {
        MapNotify(CBN_SELCHANGE, kFromAccountCombo, &TransferInputDialog::OnSelChangeFromAccount);
    }
    if (row.bankCodes != nullptr) {
        MapNotify(CBN_SELCHANGE, kBankCodeCombo, &TransferInputDialog::OnSelChangeBankCode);
    }
    if (row.startsInAgreed) {
        activeField = kAgreedField;
    }
}

TransferInputDialog::~TransferInputDialog() {
    // The KeypadField members wipe their own tokens when destroyed; these further copies have to
    // be emptied here.
    WipeText(accountTokens);
    WipeText(account_);
    WipeText(amount_);
}

void TransferInputDialog::SetData(transactionForm* transaction,
                                  const std::vector<std::string>& agreed,
                                  const std::vector<std::string>& common) {
    // The pointer is kept, not a copy: the form must live until DoModal has returned, as the steps
    // write into it and DoModal may wipe its PIN.
    form = transaction;
    if (form == nullptr) {
        return;
    }
    if (variant.depositBankFromIssuer) {
        form->DepositBank = form->IssuerId;
    }
    // Placed after the issuer's bank, so the payee's bank wins in a row that sets both flags.
    if (variant.mobilePayee) {
        form->DepositBank = form->mobileBank;
    }
    if (variant.freeTransfers) {
        freeTransfersText = Big5ToCString(form->PreferentialTimes);
    }
    fromAccount = Big5ToCString(SourceAccountOf(*form, variant.sourceAccount));
    // Entries are added to those already held; a second call would lengthen the lists, not replace
    // them.
    for (const std::string& entry : agreed) {
        agreedList.push_back(Big5ToCString(entry));
    }
    for (const std::string& entry : common) {
        commonList.push_back(Big5ToCString(entry));
    }
    readerType = form->readerType;
    // The first three characters are the bank code that ShowOwnBank looks up.
    ownBankCode = Big5ToCString(form->IssuerId).Left(3);
    if (variant.setDataDebugLines) {
        OutputDebugStringA("agreed acount:\n");
        OutputDebugStringA("common acount:\n");
    }
}

int TransferInputDialog::SetBankUpdates(const std::vector<std::string>& updates) {
    for (const std::string& entry : updates) {
        bankUpdates.push_back(Big5ToCString(entry));
    }
    return 0;
}

int TransferInputDialog::SetFromAccountList(const std::vector<std::string>& accounts) {
    for (const std::string& account : accounts) {
        fromAccountList.push_back(Big5ToCString(account));
    }
    return 0;
}

// Translates a postal field number into the row's own numbering. Only the account and the common
// list differ; other numbers pass unchanged, which is why handlers can store kAmountField or
// kPinField in activeField directly.
int TransferInputDialog::FieldNumber(int postalField) const {
    if (variant.fields == FieldNumbering::Postal) {
        return postalField;
    }
    switch (postalField) {
        case kAccountField:
            return kBankAccountField;
        case kCommonField:
            return kBankCommonField;
        default:
            return postalField;
    }
}

// The way back from FieldNumber. OnKeypadDigit, OnBtnBack and OnBtnClear pass activeField through
// it, so their code needs to know the postal numbers only.
int TransferInputDialog::PostalField(int number) const {
    if (variant.fields == FieldNumbering::Postal) {
        return number;
    }
    switch (number) {
        case kBankAccountField:
            return kAccountField;
        case kBankCommonField:
            return kCommonField;
        case kAccountField:
            return kNoField;  // unused by the bank-card numbering
        default:
            return number;
    }
}

INT_PTR TransferInputDialog::DoModal() {
    const INT_PTR result = CDialog::DoModal();
    // CheckPin may have stored the PIN before a later step failed or the user cancelled, so each
    // result but kOk wipes it from the form.
    if (result != rc::kOk && form != nullptr) {
        WipeText(form->PIN);
    }
    return result;
}

bool TransferInputDialog::IsEnded() const {
    // A stop request to the message loop counts as an end too, since it can arrive while a nested
    // box is open.
    return HasEnded() || platform::MessageLoop::Current().Queue()->StopRequested();
}

void TransferInputDialog::End(int result) {
    EndDialog(result);
}

// False means the dialog ended while the box was open. A caller that goes on afterwards must test
// this and leave the controls alone.
bool TransferInputDialog::Warn(const CString& text) {
    MessageBox(text, u"", MB_OK | MB_ICONWARNING);
    return !IsEnded();
}

void TransferInputDialog::Checked(int drawResult) {
    // A failed drawing ends the dialog, so no input goes on beside a missing picture or an emptied
    // verification code.
    if (drawResult != 0) {
        End(rc::kException);
    }
}

void TransferInputDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kCountdownLabel, countdownLabel);
    DDX_Control(dx, kPinCountLabel, pinCountLabel);
    // The optional controls are bound under tests of the same row settings that guard their
    // filling in OnInitDialog; a new optional control needs both.
    if (variant.help != HelpText::None) {
        DDX_Control(dx, variant.helpId, helpText);
    }
    if (variant.sourceAccount == SourceAccount::CardAccounts) {
        DDX_Control(dx, kFromAccountCombo, fromAccountCombo);
        DDX_Control(dx, kOwnBankLabel, ownBankLabel);
    }
    if (variant.bankCodes != nullptr) {
        DDX_Control(dx, kBankCodeCombo, bankCodeCombo);
    }
    DDX_Control(dx, kVerifyCodeImage, verifyCodeImage);
    if (!variant.mobilePayee) {
        DDX_Control(dx, kAccountDisplay, accountDisplay);
    }
    DDX_Control(dx, kAmountDisplay, amountDisplay);
    DDX_Control(dx, kPinDisplay, pinDisplay);
    for (int k = 0; k < CVKB::kPositions; ++k) {
        // Key k is the control kFirstKey + k, so the key ids must be consecutive. The
        // constructor's command range turns an id back into the position the same way.
        DDX_Control(dx, kFirstKey + k, keys[static_cast<std::size_t>(k)]);
    }
    if (variant.mobilePayee) {
        DDX_Control(dx, kMobileNoEdit, mobileNoEdit);
        DDX_Control(dx, kMobileNameEdit, mobileNameEdit);
        DDX_Control(dx, kMobileBankEdit, mobileBankEdit);
        DDX_Control(dx, kFraudNotice, fraudNoticeLabel);
    } else {
        DDX_Control(dx, kAgreedCombo, agreedCombo);
        DDX_Control(dx, kCommonCombo, commonCombo);
    }
    if (variant.freeTransfers) {
        DDX_Control(dx, kFreeTransfers, freeTransfersLabel);
    }
    if (variant.displayOption) {
        DDX_Control(dx, kDisplayOptionCombo, displayOptionCombo);
    }
    if (variant.remarkToYourself) {
        DDX_Control(dx, kRemarkSelfEdit, remarkSelfEdit);
    }
    if (variant.remarkToOtherParty) {
        DDX_Control(dx, kRemarkOtherEdit, remarkOtherEdit);
    }
    DDX_Control(dx, kVerifyCodeEdit, verifyCodeEdit);
}

BOOL TransferInputDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    dialogBrush.CreateSolidBrush(kGrey);
    // Tested before any control is filled and before the countdown starts, so SetFromAccountList
    // has to be called before DoModal for such a row.
    if (variant.sourceAccount == SourceAccount::CardAccounts && fromAccountList.empty()) {
        End(rc::kDialogCancelled);  // no source account the card holds
        return TRUE;
    }
    FillBankCodeCombo();
    ShowOwnBank();
    FillFromAccountCombo();
    if (!variant.mobilePayee) {
        FillAgreedCombo();
        FillCommonCombo();
    }
    FillDisplayOptionCombo();
    verifyCodeEdit.SetWindowText(CString());
    if (variant.mobilePayee) {
        fraudNoticeLabel.TextColor = kRed;
        fraudNoticeLabel.RedrawWindow();
    }
    dialog_countdown::Start(*this, countdownLabel, countdown, countdownStart);
    if (variant.help != HelpText::None) {
        if (variant.help == HelpText::Explained) {
            helpText.SetWindowText(kExplained);
        }
        helpText.TextColor = kRed;
        helpText.RedrawWindow();
    }
    pinCountLabel.TextColor = kRed;
    ShowPinCount();
    // Comes after FillFromAccountCombo, which may have replaced fromAccount. Rows without this
    // control skip it; AsHeld and Last14 show the bare number, the others put "700/" in front.
    if (CWnd* source = GetDlgItem(kFromAccountEdit)) {
        const bool bare = variant.sourceAccount == SourceAccount::AsHeld ||
                          variant.sourceAccount == SourceAccount::Last14;
        source->SetWindowText(bare ? fromAccount : u"700/" + fromAccount);
    }
    ShowMobilePayee();
    Checked(verifyCodeImage.DrawVerifyCode(verifyCodeImage.Bitmap));
    // The red frame starts on the account unless the row begins in the agreed list.
    DrawAccountField(!variant.startsInAgreed);
    Checked(amountDisplay.DrawTextImage(amountDisplay.Bitmap, CString(u' ', kAmountDigits)));
    // When the reader takes the PIN, its controls are hidden and its display is not drawn;
    // pin_step::Check then answers NotAsked at confirmation.
    if (!pin_step::AsksForPin(readerType)) {
        for (const int id : kPinControls) {
            if (CWnd* control = GetDlgItem(id)) {
                control->ShowWindow(SW_HIDE);
            }
        }
    } else {
        Checked(pinDisplay.DrawTextImage(pinDisplay.Bitmap, CString(u' ', kPinWidth)));
    }
    RefreshKeypad();
    for (CEdit* remark : {&remarkSelfEdit, &remarkOtherEdit}) {
        // A start of -1 removes the selection, so no remark text appears highlighted.
        remark->SetSel(-1, -1, FALSE);
    }
    // A mobile payee has no account to type, so keypad input begins with the amount.
    if (variant.mobilePayee) {
        activeField = kAmountField;
        DrawAmountField(true);
        amountDisplay.SetFocus();
    }
    return TRUE;
}

void TransferInputDialog::ShowMobilePayee() {
    if (variant.freeTransfers) {
        freeTransfersLabel.SetWindowText(freeTransfersText);
    }
    if (!variant.mobilePayee || form == nullptr) {
        return;
    }
    // The form holds the bank's code; the name shown comes from the bank list.
    mobileBankEdit.SetWindowText(
        bank_list::LookupBankName(bankListText, Big5ToCString(form->mobileBank)));
    mobileNoEdit.SetWindowText(Big5ToCString(form->mobileNo));
    mobileNameEdit.SetWindowText(Big5ToCString(form->mobileName));
}

void TransferInputDialog::RefreshKeypad() {
    // A failed InitKey from the constructor takes effect here. The captions are set only after
    // Generate succeeded, so the keys never show the faces of a failed layout.
    if (!keypadReady_ || keypad.Generate() != 0) {
        End(rc::kException);
        return;
    }
    keypad_entry::ShowKeyCaptions(keypad, keys);
}

void TransferInputDialog::FillBankCodeCombo() {
    if (variant.bankCodes == nullptr) {
        return;
    }
    bankCodeCombo.ResetContent();
    for (const CString& item :
         bank_list::BankCodeItems(bankListText, bankUpdates, hasBankUpdates, *variant.bankCodes)) {
        // Index -1 appends without sorting, even in a sorted combo. Item 0 must stay first,
        // because the handlers read an index of 0 or less as no bank chosen.
        bankCodeCombo.InsertString(-1, item);
    }
    bankCodeCombo.SetCurSel(0);
}

void TransferInputDialog::ShowOwnBank() {
    if (variant.sourceAccount != SourceAccount::CardAccounts) {
        return;
    }
    // Both the row and the caller's flag must ask for the updates; otherwise the lookup gets null
    // and uses the bank list alone.
    const bool updated = variant.ownBankWithUpdates && hasBankUpdates == 1;
    ownBankName =
        bank_list::LookupBankName(bankListText, ownBankCode, updated ? &bankUpdates : nullptr);
    ownBankLabel.SetWindowText(ownBankName);
}

void TransferInputDialog::FillFromAccountCombo() {
    if (variant.sourceAccount != SourceAccount::CardAccounts) {
        return;
    }
    // The helper also makes the first choice, so fromAccount and fromAccountIndex are valid even
    // if the user never opens the combo.
    const card_accounts::FromAccount chosen =
        card_accounts::FillFromAccountCombo(fromAccountCombo, fromAccountList);
    fromAccount = chosen.account;
    fromAccountIndex = chosen.index;
}

void TransferInputDialog::FillAgreedCombo() {
    const bool ownBankOnly = variant.agreedFormat == AgreedFormat::CardOwnBank;
    if (agreedList.empty()) {
        agreedCombo.ResetContent();
        agreedCombo.AddString(transfer_lists::Padded(transfer_text::kNoAgreedAccounts,
                                                     transfer_lists::kEmptyListBlanks));
        agreedCombo.EnableWindow(FALSE);
    } else {
        for (const CString& entry : agreedList) {
            // Skipping entries makes combo positions differ from those in agreedList. This is
            // harmless to AgreedAccountOf, which reads the item's text for this format; PageBank
            // reads by position, so its entries must not be filtered.
            if (ownBankOnly && entry.Left(3) != transfer_lists::kInstitutionBank) {
                continue;
            }
            switch (variant.agreedFormat) {
                case AgreedFormat::Page:
                    agreedCombo.AddString(transfer_lists::AgreedItem(entry));
                    break;
                case AgreedFormat::PageBank:
                    agreedCombo.AddString(transfer_lists::BankAgreedItem(entry));
                    break;
                case AgreedFormat::Card:
                case AgreedFormat::CardOwnBank:
                    agreedCombo.AddString(transfer_lists::Padded(
                        transfer_lists::CardAgreedItem(entry), variant.agreedBlanks));
                    break;
            }
        }
        // Inserted after the entries, so a sorted combo keeps it first.
        agreedCombo.InsertString(0, transfer_lists::Padded(transfer_text::kAgreedPlaceholder,
                                                           transfer_lists::kPlaceholderBlanks));
    }
    // Item 0 is the placeholder, or the single line of an empty list. ChooseListEntry takes an
    // account only from an item above 0.
    agreedCombo.SetCurSel(0);
}

void TransferInputDialog::FillCommonCombo() {
    if (commonList.empty()) {
        commonCombo.ResetContent();
        commonCombo.AddString(transfer_lists::Padded(transfer_text::kNoCommonAccounts,
                                                     transfer_lists::kEmptyListBlanks));
        // The disabled combo shows its one line but cannot be chosen from, so transfereeSource
        // does not become 3 through it.
        commonCombo.EnableWindow(FALSE);
    } else {
        for (const CString& entry : commonList) {
            commonCombo.AddString(transfer_lists::CommonItem(entry));
        }
        commonCombo.InsertString(0, transfer_lists::Padded(transfer_text::kCommonPlaceholder,
                                                           variant.commonPlaceholderBlanks));
    }
    commonCombo.SetCurSel(0);
}

void TransferInputDialog::FillDisplayOptionCombo() {
    if (!variant.displayOption) {
        return;
    }
    // At the indexes the page reads, whatever the combo's sort order.
    displayOptionCombo.InsertString(
        0, transfer_lists::Padded(transfer_text::kShowTransferorName, variant.firstDisplayBlanks));
    displayOptionCombo.InsertString(
        1, transfer_lists::Padded(transfer_text::kShowTransferorAccountTail, 60));
    displayOptionCombo.SetCurSel(0);
}

void TransferInputDialog::DrawAccountField(bool active) {
    if (variant.mobilePayee) {
        return;  // no transferee account
    }
    Checked(typedAccountTokens.Draw(keypad, active));
}

void TransferInputDialog::DrawAmountField(bool active) {
    Checked(amountTokens.Draw(keypad, active));
}

void TransferInputDialog::DrawPinField(bool active, bool randomFont) {
    Checked(pinTokens.Draw(keypad, active, randomFont));
}

void TransferInputDialog::ShowPinCount() {
    keypad_entry::ShowCount(pinCountLabel, pinCount);
}

// The typed tokens and the account to be sent are separate copies. Both have to go, or the next
// confirmation would still send the old account behind an empty display.
void TransferInputDialog::ClearAccountField() {
    typedAccountTokens.Clear();
    WipeText(accountTokens);
    DrawAccountField(true);
}

void TransferInputDialog::ClearPinField(bool active) {
    pinTokens.Clear();
    DrawPinField(active);
    // Reset together with the tokens, so that the count shown keeps matching the digits held.
    pinCount = 0;
    ShowPinCount();
}

// Takes a postal field number and empties what that field itself gave; an account from another
// source survives, except where the row asks for more.
void TransferInputDialog::ClearField(int field) {
    switch (field) {
        case kAgreedField:
            if (!variant.startsInAgreed) {
                break;
            }
            agreedCombo.SetCurSel(0);
            // Some rows drop the account whatever its source, typed digits included. The others
            // drop it only when the agreed list gave it, so a typed or common account stays.
            if (variant.clearAgreedDropsAnyAccount) {
                Checked(typedAccountTokens.DrawBlank());
                typedAccountTokens.Clear();
                WipeText(accountTokens);
            } else if (transfereeSource == 1) {
                WipeText(accountTokens);
            }
            break;
        case kAccountField:
            ClearAccountField();
            break;
        case kCommonField:
            commonCombo.SetCurSel(0);
            // Resetting the common list takes away only an account that came from it.
            if (transfereeSource == 3) {
                WipeText(accountTokens);
            }
            break;
        case kAmountField:
            amountTokens.Clear();
            DrawAmountField(true);
            break;
        case kVerifyCodeField:
            verifyCodeEdit.SetWindowText(CString());
            break;
        case kPinField:
            ClearPinField(true);
            break;
        default:
            break;
    }
}

// Brings the user back to a refused field: it becomes the keypad's target and is emptied, and the
// displays of the PIN, account and amount that are not refused are redrawn without a frame.
// Callers show the message first and come here only if the dialog is still open.
void TransferInputDialog::RefuseField(int field) {
    Activate(field);
    ClearField(field);
    if (field != kPinField) {
        DrawPinField(false);
    }
    if (field != kAccountField) {
        DrawAccountField(false);
    }
    if (field != kAmountField) {
        DrawAmountField(false);
    }
}

void TransferInputDialog::OnKeypadDigit(int position) {
    // The digit on the key's face, needed here only for the leading zero test; the tokens are made
    // from the position.
    const char shown = keypad.shown[static_cast<std::size_t>(position)];
    switch (PostalField(activeField)) {
        case kAccountField:
            transfereeSource = 2;
            // Done before the limit is tested, so even a refused key makes the typed account the
            // one to be sent.
            accountTokens = typedAccountTokens.tokens;
            if (typedAccountTokens.IsFull()) {
                Warn(AccountLimitRefusal(variant.accountDigits));
                return;
            }
            typedAccountTokens.Append(keypad, position);
            DrawAccountField(true);
            // Copied again after Append; accountTokens would otherwise lack the digit just typed.
            accountTokens = typedAccountTokens.tokens;
            return;
        case kAmountField:
            // An amount cannot start with 0, so its first key is 1 to 9; later zeros are accepted.
            if (amountTokens.IsEmpty() && shown == '0') {
                Warn(transfer_text::kAmountLeadingZero);
            } else if (amountTokens.IsFull()) {
                Warn(transfer_text::kAmountOver10);
            } else {
                amountTokens.Append(keypad, position);
                DrawAmountField(true);
            }
            return;
        case kVerifyCodeField:
            // The verification code goes into its edit as plain digits and not as tokens, because
            // CheckVerifyCode compares the edit's text.
            keypad_entry::TypeShownDigit(verifyCodeEdit, keypad, position);
            return;
        case kPinField:
            if (pinTokens.IsFull()) {
                Warn(transfer_text::kPinOver12);
                return;
            }
            pinTokens.Append(keypad, position);
            // Redrawn with a random font at each key, so the mask changes its weight and slant as
            // digits come in.
            DrawPinField(true, true);
            ++pinCount;
            ShowPinCount();
            return;
        default:
            return;
    }
}

void TransferInputDialog::OnBtnClear() {
    ClearField(PostalField(activeField));
}

void TransferInputDialog::OnBtnBack() {
    switch (PostalField(activeField)) {
        case kAccountField:
            transfereeSource = 2;
            accountTokens = typedAccountTokens.tokens;
            // False when nothing is left to drop: display and accountTokens then stay as they are,
            // though the source is already set to typed.
            if (typedAccountTokens.Back()) {
                DrawAccountField(true);
                accountTokens = typedAccountTokens.tokens;
            }
            return;
        case kAmountField:
            if (amountTokens.Back()) {
                DrawAmountField(true);
            }
            return;
        case kVerifyCodeField:
            keypad_entry::DropLastCharacter(verifyCodeEdit);
            return;
        case kPinField:
            // The count goes down only when a digit was really dropped, so it cannot fall below
            // zero on an empty field.
            if (pinTokens.Back()) {
                DrawPinField(true, true);
                --pinCount;
                ShowPinCount();
            }
            return;
        default:
            return;
    }
}

void TransferInputDialog::OnSelectAccountField() {
    // A row with a bank list wants the bank first. Returning here leaves the active field and the
    // account source unchanged.
    if (variant.bankCodes != nullptr && bankCodeCombo.GetCurSel() <= 0) {
        Warn(CString(variant.noBankChosen));
        return;
    }
    transfereeSource = 2;
    // A typed account and a list choice exclude each other. Setting the selection from code sends
    // no CBN_SELCHANGE in Win32, so ChooseListEntry does not run here and clear the typed digits.
    agreedCombo.SetCurSel(0);
    commonCombo.SetCurSel(0);
    // Digits typed earlier become the account to be sent again; after a list choice there are
    // none, because ChooseListEntry clears them.
    accountTokens = typedAccountTokens.tokens;
    Activate(kAccountField);
    DrawPinField(false);
    DrawAccountField(true);
    DrawAmountField(false);
}

void TransferInputDialog::OnSelectAmountField() {
    activeField = kAmountField;
    DrawPinField(false);
    DrawAccountField(false);
    DrawAmountField(true);
}

// The code is typed into an edit of its own, so none of the three displays keeps the red frame.
void TransferInputDialog::OnSetFocusVerifyCode() {
    activeField = kVerifyCodeField;
    DrawPinField(false);
    DrawAccountField(false);
    DrawAmountField(false);
}

void TransferInputDialog::OnSelectPinField() {
    activeField = kPinField;
    DrawPinField(true);
    DrawAccountField(false);
    DrawAmountField(false);
}

void TransferInputDialog::OnSetFocusAgreedCombo() {
    // In other rows the list is no keypad field: activeField stays, and Clear goes on working on
    // the field used before.
    if (variant.startsInAgreed) {
        activeField = kAgreedField;
    }
    DrawPinField(false);
    DrawAmountField(false);
}

void TransferInputDialog::OnSetFocusCommonCombo() {
    Activate(kCommonField);
    DrawPinField(false);
    DrawAmountField(false);
}

void TransferInputDialog::OnSelChangeAgreedAccount() {
    ChooseListEntry(agreedCombo, commonCombo, 1);
}

void TransferInputDialog::OnSelChangeCommonAccount() {
    ChooseListEntry(commonCombo, agreedCombo, 3);
}

// Common path of both lists; `source` is 1 for the agreed and 3 for the common one. An entry is
// tested before any state changes. Item 0 passes without a test and leaves no account, so choosing
// the placeholder undoes an earlier choice.
void TransferInputDialog::ChooseListEntry(CComboBox& chosen, CComboBox& other, int source) {
    const int item = chosen.GetCurSel();
    std::optional<transfer_lists::ListAccount> entry;
    // Filled on the side, because accountTokens must keep its value in case the entry is refused.
    KeypadTokens tokens;
    if (item > 0) {
        entry = UsableListEntry(chosen.GetLBText(item), source, tokens);
        if (!entry) {
            RefuseListEntry(chosen, source);
            return;
        }
    }
    transfereeSource = source;
    // Only one list may show a choice, since a single account is sent.
    if (item > 0) {
        other.SetCurSel(0);
    }
    // A list entry brings its own bank, so a bank picked before is taken back. For the placeholder
    // this happens only in rows with postal numbering.
    if (variant.bankCodes != nullptr && (item > 0 || variant.fields == FieldNumbering::Postal)) {
        bankCodeCombo.SetCurSel(0);
    }
    Checked(typedAccountTokens.DrawBlank());
    WipeText(accountTokens);
    typedAccountTokens.Clear();
    // The account is settled, so the next key pressed goes to the amount.
    activeField = kAmountField;
    if (!entry) {
        return;
    }
    // Moved in only after the wipe above, which would otherwise empty the new account too.
    accountTokens = std::move(tokens);
    if (variant.bankFromListChoice && form != nullptr) {
        // CheckAccount may still replace this bank when the row sets depositBankOnCheck.
        depositBankText = bank_list::DepositBankOf(entry->bank);
        form->DepositBank = CStringToBig5(depositBankText);
    }
}

std::optional<transfer_lists::ListAccount> TransferInputDialog::UsableListEntry(
    const CString& item, int source, KeypadTokens& tokens) const {
    // The tests run from left to right: the entry must exist before its account is read, and the
    // digits are encoded last. A common entry must also belong to kInstitutionBank when the row
    // demands it; an agreed entry is exempt from that test.
    auto entry = source == 1 ? AgreedAccountOf(item) : transfer_lists::CommonAccountOf(item);
    const bool usable = entry && transfer_lists::IsKeypadAccount(entry->account) &&
                        (source == 1 || !variant.commonEntriesOfOwnBank ||
                         entry->bank == transfer_lists::kInstitutionBank) &&
                        keypad.EncodeDigits(entry->account.ToUtf8(), tokens) == 0;
    if (!usable) {
        // Emptied on each refusal, so the caller holds no digits of an account it may not use.
        WipeText(tokens);
        return std::nullopt;
    }
    return entry;
}

void TransferInputDialog::RefuseListEntry(CComboBox& chosen, int source) {
    chosen.SetCurSel(0);
    // The account this list gave goes with it; one typed or taken from the other list stays,
    // with the bank chosen for it.
    if (transfereeSource == source || accountTokens.empty()) {
        transfereeSource = source;
        WipeText(accountTokens);
    }
    activeField = kAmountField;
    // Shown last: the state is already consistent, and nothing is touched after the box in case
    // the dialog has ended meanwhile.
    Warn(transfer_text::kAccountInvalid);
}

std::optional<transfer_lists::ListAccount> TransferInputDialog::AgreedAccountOf(
    const CString& item) const {
    switch (variant.agreedFormat) {
        case AgreedFormat::Page:
            return transfer_lists::AgreedAccountOf(item);
        case AgreedFormat::PageBank: {
            // The shown text does not tell the account from a bank name with blanks: the entry
            // does. The combo holds every entry in its order, after the placeholder.
            const int entry = agreedCombo.GetCurSel() - 1;
            // The placeholder gives -1 and is turned away here, before the value is used as an
            // index.
            if (entry < 0 || entry >= static_cast<int>(agreedList.size())) {
                return std::nullopt;
            }
            return transfer_lists::BankAgreedAccountOf(agreedList[static_cast<std::size_t>(entry)]);
        }
        case AgreedFormat::Card:
        case AgreedFormat::CardOwnBank:
            return transfer_lists::CardAgreedAccountOf(item);
    }
    return std::nullopt;
}

void TransferInputDialog::OnSelChangeFromAccount() {
    const card_accounts::FromAccount chosen = card_accounts::ChosenFromAccount(fromAccountCombo);
    fromAccount = chosen.account;
    fromAccountIndex = chosen.index;
}

void TransferInputDialog::OnSelChangeBankCode() {
    const int item = bankCodeCombo.GetCurSel();
    // Going back to the first item keeps the bank and the account already stored.
    if (item <= 0) {
        return;
    }
    // A list entry's account is not sent to another bank than the entry's.
    if (agreedCombo.GetCurSel() > 0 || commonCombo.GetCurSel() > 0) {
        agreedCombo.SetCurSel(0);
        commonCombo.SetCurSel(0);
        // Happens only when a list held a choice; an account typed by hand stays valid for the
        // newly chosen bank.
        WipeText(accountTokens);
    }
    CString text = bankCodeCombo.GetLBText(item);
    text.TrimRight(u" ");
    depositBankText = bank_list::DepositBankOf(text);
    if (form != nullptr) {
        form->DepositBank = CStringToBig5(depositBankText);
    }
}

void TransferInputDialog::EditRemarkToYourself() {
    EditRemark(true);
}

void TransferInputDialog::EditRemarkToOtherParty() {
    EditRemark(false);
}

void TransferInputDialog::EditRemark(bool toYourself) {
    // With no active field, keypad, Back and Clear do nothing after a remark is edited until the
    // user selects a field again.
    activeField = kNoField;
    CEdit& edit = toYourself ? remarkSelfEdit : remarkOtherEdit;
    CMemoDialog memo;
    memo.SetTexts(resources::LoadString(toYourself ? 106 : 104),
                  resources::LoadString(toYourself ? 105 : 103));
    // The box starts with the present remark, so OK without a change keeps it and cancelling
    // leaves the edit untouched.
    memo.MemoText = edit.GetWindowText();
    const INT_PTR result = memo.DoModal();
    // The end of this dialog is tested first, because it can end while the box is open; the edit
    // and the form are then left alone.
    if (IsEnded() || result != IDOK) {
        return;
    }
    edit.SetWindowText(memo.MemoText);
    if (form != nullptr) {
        (toYourself ? form->RemarksToYourself : form->RemarksToOtherParty) =
            CStringToBig5(edit.GetWindowText());
    }
}

BOOL TransferInputDialog::PreTranslateMessage(MSG* message) {
    if (variant.keyFilter == KeyFilter::BlockKeys) {
        return BlockKeysPreTranslateMessage(*this, message);
    }
    // Each key press is swallowed after the notice, so digits come in only through the on-screen
    // keys.
    if (message->message == WM_KEYDOWN) {
        MessageBox(transfer_text::kUseOnScreenKeypad, u"", MB_OK);
        return TRUE;
    }
    // A click on a remark opens the editor instead of placing the caret. The message is consumed,
    // so the edit gets no focus from it.
    if (message->message == WM_LBUTTONDOWN && message->hwnd != nullptr) {
        const int id = message->hwnd->GetDlgCtrlID();
        if (id == kRemarkSelfEdit && variant.remarkToYourself) {
            EditRemarkToYourself();
            return TRUE;
        }
        if (id == kRemarkOtherEdit && variant.remarkToOtherParty) {
            EditRemarkToOtherParty();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(message);
}

void TransferInputDialog::OnTimer(UINT_PTR id) {
    dialog_countdown::Tick(*this, countdownLabel, countdown);
    CDialog::OnTimer(id);
}

HBRUSH TransferInputDialog::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
    if (variant.colours != CtlColours::Transfer) {
        KeypadDialogOnCtlColor(*this, dialogBrush, dc, control, ctlColor);
        // Applied after the shared colouring, so that this background is the one that holds for
        // the source account.
        if (variant.colours == CtlColours::KeypadSourceGrey && ctlColor == CTLCOLOR_STATIC &&
            control != nullptr && control->GetDlgCtrlID() == kFromAccountEdit) {
            dc->SetBkColor(kGrey);
        }
        return dialogBrush;
    }
    CDialog::OnCtlColor(dc, control, ctlColor);
    if (ctlColor == CTLCOLOR_STATIC && control != nullptr) {
        const int id = control->GetDlgCtrlID();
        // Windows asks for the colours of read-only and disabled edits as static controls, which
        // is why edit ids are tested in this branch.
        if (id == kVerifyCodeEdit || id == kFromAccountEdit) {
            dc->SetBkColor(kWhite);
        } else if (Contains(kGreyLabels, id)) {
            dc->SetBkColor(kGrey);
        }
    }
    // The same grey brush is returned for each control; only the colour behind the text differs.
    return dialogBrush;
}

SecretString TransferInputDialog::GetAccountDigits() const {
    SecretString digits;
    // Tokens that do not decode give an empty text, which CheckAccount treats like an account not
    // typed.
    if (keypad.DecodeTokens(digits, accountTokens) != 0) {
        digits.clear();
    }
    return digits;
}

SecretString TransferInputDialog::GetAmountDigits() const {
    return amountTokens.Digits(keypad);
}

SecretString TransferInputDialog::GetPinDigits() const {
    return pinTokens.Digits(keypad);
}

void TransferInputDialog::BtnConfirm() {
    // The order of a row's steps matters. Limit reads the amount_ that Amount sets, and
    // FinalWrites reads account_ and amount_, so both checks must come before it.
    for (const ConfirmStep step : variant.steps) {
        // Stay leaves the dialog open for a correction and Ended means it is already closing; in
        // both cases the later steps and the kOk below must not run.
        if (RunStep(step) != Step::Next) {
            return;
        }
    }
    End(rc::kOk);
}

TransferInputDialog::Step TransferInputDialog::RunStep(ConfirmStep step) {
    // The other steps use ifd or form without a test of their own and rely on this one.
    const bool needsSession = step != ConfirmStep::DebugLine && step != ConfirmStep::CardContext;
    if (needsSession && (ifd == nullptr || form == nullptr)) {
        End(rc::kDialogCancelled);  // a row that checks before it has tested the card session
        return Step::Ended;
    }
    switch (step) {
        case ConfirmStep::DebugLine: {
            const std::u16string line = u"call BtnConfirm In " + std::u16string(variant.className) +
                                        (variant.debugLineEndsLine ? u"\n" : u"");
            OutputDebugStringW(line.c_str());
            return Step::Next;
        }
        case ConfirmStep::CardContext:
            if (ifd == nullptr || form == nullptr) {
                End(rc::kDialogCancelled);
                return Step::Ended;
            }
            return Step::Next;
        case ConfirmStep::AntiFraud:
            return CheckAntiFraud();
        case ConfirmStep::Pin:
            return CheckPin();
        case ConfirmStep::Account:
            return CheckAccount();
        case ConfirmStep::Amount:
            return CheckAmount();
        case ConfirmStep::Limit:
            return CheckLimit();
        case ConfirmStep::DisplayOption:
            // The index follows FillDisplayOptionCombo: 0 shows the name, 1 the end of the account
            // number.
            displayOption = displayOptionCombo.GetCurSel();
            return Step::Next;
        case ConfirmStep::VerifyCode:
            return CheckVerifyCode();
        case ConfirmStep::FinalAlert:
            return ConfirmFinally();
        case ConfirmStep::FinalWrites:
            WriteFinally();
            return Step::Next;
        case ConfirmStep::SourceAccount:
            StoreSourceAccount();
            return Step::Next;
        case ConfirmStep::MobileNumber:
            return CheckMobileNumber();
    }
    return Step::Next;
}

TransferInputDialog::Step TransferInputDialog::CheckAntiFraud() {
    const SecretString digits = GetAccountDigits();
    constexpr std::size_t kWatchLength = 9;
    // An agreed account is not compared. Others need at least 9 digits and match wherever the
    // watched text stands: "123456789" is found in "00012345678901". The length test also keeps
    // out an empty text, which find would report in any account.
    if (transfereeSource == 1 || digits.size() <= 8 || warningText.size() != kWatchLength ||
        digits.view().find(warningText) == std::string_view::npos) {
        return Step::Next;
    }
    AlertBox box;
    box.SetTitle(transfer_text::kWatchTitle);
    box.SetMessage(transfer_text::kWatchMessage);
    box.SetOkText(transfer_text::kWatchGoOn);
    box.SetCancelText(transfer_text::kWatchStop);
    const INT_PTR answer = box.DoModal();
    // Tested before the answer, which has no meaning once the dialog or its message loop is
    // stopping.
    if (IsEnded()) {
        return Step::Ended;
    }
    // Each answer but OK gives up the whole transfer, not just this account.
    if (answer != IDOK) {
        End(rc::kDialogCancelled);
        return Step::Ended;
    }
    return Step::Next;
}

TransferInputDialog::Step TransferInputDialog::CheckPin() {
    const SecretString digits = GetPinDigits();
    // Check judges the digits, with the card if needed, and Follow acts through the callbacks. A
    // refusal makes the PIN the active, empty field again, and an accepted PIN is stored in the
    // form at once, before later steps run. `digits` must outlive both calls, as they see only a
    // view of it.
    return pin_step::Follow(pin_step::Check(readerType, *ifd, digits, variant.afterPinAccept),
                            digits, form->PIN,
                            {.keepPinWhenNotAsked = variant.pinKeptWhenNotAsked,
                             .warn = [this](const char16_t* refusal) { return Warn(refusal); },
                             .clearPin = [this] { RefuseField(kPinField); },
                             .end = [this](std::int32_t result) { End(result); }});
}

TransferInputDialog::Step TransferInputDialog::CheckAccount() {
    SecretString digits = GetAccountDigits();
    if (digits.empty()) {
        return Warn(AccountMissingRefusal(variant.accountRule)) ? Step::Stay : Step::Ended;
    }
    if (const char16_t* refusal = AccountLengthRefusal(variant.accountRule, digits.size())) {
        // The box comes before the clearing, so the user still sees the refused digits while
        // reading the message.
        if (!Warn(refusal)) {
            return Step::Ended;
        }
        RefuseField(kAccountField);
        return Step::Stay;
    }
    // Must follow the length check, and the content check must follow this: it splits the account
    // by position, and the zeros cut here would shift the digits.
    digits = NormalisedAccount(variant.accountRule, digits);
    if (const char16_t* refusal =
            AccountContentRefusal(variant.accountRule, CString::FromUtf8(digits))) {
        if (!Warn(refusal)) {
            return Step::Ended;
        }
        // A content refusal costs the PIN as well. It is redrawn without a frame, as RefuseField
        // then makes the account the active field.
        ClearPinField(false);
        RefuseField(kAccountField);
        return Step::Stay;
    }
    // Kept besides the form's copy, so that WriteFinally can write the checked account once more.
    account_ = digits;
    form->DepositAccount = digits;
    if (!variant.depositBankOnCheck.empty()) {
        form->DepositBank = variant.depositBankOnCheck;
    }
    return Step::Next;
}

TransferInputDialog::Step TransferInputDialog::CheckAmount() {
    const SecretString digits = GetAmountDigits();
    if (digits.empty()) {
        return Warn(transfer_text::kAmountMissing) ? Step::Stay : Step::Ended;
    }
    if (LeadingInteger(digits) == 0) {
        if (!Warn(transfer_text::kAmountZero)) {
            return Step::Ended;
        }
        RefuseField(kAmountField);
        return Step::Stay;
    }
    // "00123" is stored as "123". The search cannot fail, because the zero test above has already
    // turned away a text of zeros only.
    amount_ = digits.view().substr(digits.view().find_first_not_of('0'));
    form->transAmount = amount_;
    return Step::Next;
}

TransferInputDialog::Step TransferInputDialog::CheckLimit() {
    // Accounts of the agreed list have a limit of their own. Typed and common accounts use the
    // other one, and so does a mobile payee whatever transfereeSource says.
    const bool agreed = transfereeSource == 1 && !variant.mobilePayee;
    const std::string& limitText = agreed ? form->AGSELFAMT : form->NAGSELFAMT;
    const std::optional<std::int64_t> limit = AmountLimit(limitText, variant.limitPolicy);
    // An amount equal to the limit passes: with 30000, an amount of 30000 goes on and 30001 is
    // refused.
    if (limit && LeadingInteger(amount_) > *limit) {
        if (!Warn(LimitRefusal(*limit))) {
            return Step::Ended;
        }
        RefuseField(kAmountField);
        return Step::Stay;
    }
    if (variant.mobilePayee) {
        return Step::Next;
    }
    if (transfereeSource == 1) {
        // One less than the combo's index, because item 0 is the placeholder. A typed account
        // leaves listIndex unchanged.
        listIndex = agreedCombo.GetCurSel() - 1;
    } else if (transfereeSource == 3) {
        listIndex = commonCombo.GetCurSel() - 1;
    }
    return Step::Next;
}

TransferInputDialog::Step TransferInputDialog::CheckVerifyCode() {
    typedVerifyCode = verifyCodeEdit.GetWindowText();
    const char16_t* refusal = VerifyCodeRefusal(typedVerifyCode, verifyCodeImage.VerifyCode);
    if (refusal == nullptr) {
        return Step::Next;
    }
    if (!Warn(refusal)) {
        return Step::Ended;
    }
    // Only the typed text is cleared; the picture and its code stay, so the same code can be tried
    // again.
    verifyCodeEdit.SetWindowText(CString());
    verifyCodeEdit.SetFocus();
    return Step::Stay;
}

TransferInputDialog::Step TransferInputDialog::ConfirmFinally() {
    AlertBox box;
    const INT_PTR answer = box.DoModal();
    if (IsEnded()) {
        return Step::Ended;
    }
    // As in CheckAntiFraud, anything but OK ends the dialog as cancelled, with the form's PIN
    // wiped by DoModal.
    if (answer != IDOK) {
        End(rc::kDialogCancelled);
        return Step::Ended;
    }
    return Step::Next;
}

TransferInputDialog::Step TransferInputDialog::CheckMobileNumber() {
    const CString number = mobileNoEdit.GetWindowText();
    const std::u16string& digits = number.Str();
    // One to ten ASCII digits. Full-width digits fail, as do blanks and a plus sign.
    const bool valid = !digits.empty() && digits.size() <= 10 &&
                       std::all_of(digits.begin(), digits.end(),
                                   [](char16_t c) { return c >= u'0' && c <= u'9'; });
    if (!valid) {
        if (!Warn(transfer_text::kMobileNoInvalid)) {
            return Step::Ended;
        }
        DrawPinField(false);
        DrawAmountField(false);
        return Step::Stay;
    }
    // For a mobile payee the phone number takes the place of the transferee account in the form.
    form->DepositAccount = CStringToBig5(number);
    return Step::Next;
}

void TransferInputDialog::StoreSourceAccount() {
    form->OutAccount = CStringToBig5(fromAccount);
    // The position in the card's account list goes along as text. It belongs to the same choice as
    // fromAccount, so the two must be updated together.
    form->AccountIndex = card_accounts::AccountIndexText(fromAccountIndex);
}

void TransferInputDialog::WriteFinally() {
    if (variant.finalPin) {
        // Decoded anew from the tokens, so it replaces what CheckPin left in the form and is empty
        // when no PIN was typed in the dialog.
        form->PIN = GetPinDigits();
    }
    if (variant.finalAccount) {
        // Filled by CheckAccount, already without the zeros its rule cuts; without that step it is
        // still empty.
        form->DepositAccount = account_;
    }
    if (variant.finalAmount) {
        // Likewise from CheckAmount, with the leading zeros removed.
        form->transAmount = amount_;
    }
    if (variant.finalDebugLines) {
        OutputDebugStringA("out account and out amount is:\n");
        OutputDebugStringA(form->transAmount.c_str());
        OutputDebugStringA(form->DepositAccount.c_str());
    }
}
