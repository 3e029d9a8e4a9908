/*
 * Shows a transfer for confirmation and, on a confirm press, runs it through the replaceable
 * Commit function. SetData first copies the card identity, the original amount and the display
 * texts from the form; OnInitDialog then draws them. A press goes through fixed stages: connect,
 * reinsert if needed, compare the card, convert the amount, commit. Each stage can stop the press,
 * and some leave the dialog open for another. The form is shared with the caller and changed on
 * the way, so DoModal puts the amount back when the result is not kOk.
 */
#include "confirm/TransferConfirm.h"

#include "base/DebugOutput.h"
#include "confirm/CardConfirmSteps.h"
#include "confirm/ConfirmTexts.h"
#include "reader/IfdReader.h"
#include "resources/templates/ConfirmDialogIds.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"
#include "toolkit/DialogHandlers.h"
#include "toolkit/PinStep.h"

using namespace confirm_ids;

namespace {

constexpr int kAccountWidth = 20;
constexpr int kAmountWidth = 10;
constexpr std::size_t kTacIdLength = 6;
// These are mask values, not bit positions: a remarkMask of 3 shows both remarks, 2 only the one
// to the other party.
constexpr int kRemarkSelfBit = 1;
constexpr int kRemarkOtherBit = 2;

}  // namespace

// variant_ is a reference, so the variant must outlive the dialog; a temporary passed here would
// be left dangling.
CTransferConfirm::CTransferConfirm(const TransferConfirmVariant& variant)
    : CDialog(variant.templateId), variant_(variant) {
    MapCommand(kCancel, [this] { ConfirmDialogCancel(*this); });
    MapCommand(kConfirm, &CTransferConfirm::BtnConfirm);
    MapCommand(IDOK, IgnoreCommand);
}

CTransferConfirm::~CTransferConfirm() = default;

void CTransferConfirm::SetData(transactionForm* form) {
    Form = form;
    ReaderType = form->readerType;
    ReaderName = form->readerName;
    CardIssuerId = form->IssuerId;
    CardAccount = form->IssuerAccount;
    // Kept before any conversion; DoModal restores from this copy.
    foundAmount_ = form->transAmount;
    FromText = variant_.phone ? PhoneFromText(*form) : TransferFromText(*form);
    ToText = variant_.phone ? PhoneToText(*form) : TransferToText(*form);
    AmountText = Big5ToCString(form->transAmount);
    // Any nonzero mask fills both texts; WriteTexts later picks by bit which of them is shown.
    if (variant_.remarkMask != 0) {
        RemarkSelfText = Big5ToCString(form->RemarksToYourself);
        RemarkOtherText = Big5ToCString(form->RemarksToOtherParty);
    }
    if (variant_.accountName) {
        AccountNameText = Utf8ToCString(form->DepositAccountName);
    }
    if (variant_.phone) {
        PayeeNameText = Big5ToCString(form->mobileName);
    }
}

// The amount goes back into the form unless the card committed it, so that another
// confirmation on the same form converts it once again from what the customer entered.
INT_PTR CTransferConfirm::DoModal() {
    const INT_PTR result = CDialog::DoModal();
    // With "1500" entered, a failed attempt leaves "00000000150000" in the form, and this puts
    // "1500" back. If no press got as far as PrepareAmount, the flag is false and the form is not
    // touched. After a commit the converted amount stays.
    if (result != rc::kOk && amountConverted_ && Form != nullptr) {
        Form->transAmount = foundAmount_;
        amountConverted_ = false;
    }
    return result;
}

BOOL CTransferConfirm::PreTranslateMessage(MSG* message) {
    return BlockKeysPreTranslateMessage(*this, message);
}

void CTransferConfirm::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kFromPicture, fromPicture_);
    DDX_Control(dx, kToPicture, toPicture_);
    DDX_Control(dx, kAmountPicture, amountPicture_);
    DDX_Control(dx, kCountdown, countdown_);
    DDX_Control(dx, kCardHint, cardHint_);
}

BOOL CTransferConfirm::OnInitDialog() {
    CDialog::OnInitDialog();
    ended_ = false;
    countdown_.TextColor = RGB(255, 0, 0);
    countdown_.RedrawWindow();
    // RemainingSeconds is not reset here, so the countdown starts from the default of 540 or from
    // what the caller stored.
    SetTimer(1, 1000);
    dialogBrush_.CreateSolidBrush(kConfirmDialogColour);
    // Returning here also skips the card context test, so a drawing failure takes precedence over
    // a missing context.
    if (!DrawPictures()) {
        End(rc::kException);
        return TRUE;
    }
    if (pin_step::AsksForPin(ReaderType)) {
        cardHint_.ShowWindow(SW_HIDE);
    } else {
        cardHint_.TextColor = RGB(255, 0, 0);
        cardHint_.RedrawWindow();
    }
    OutputDebugStringW(variant_.initTrace);
    // There is no return here: the controls still exist after EndDialog, so the account name below
    // can be written all the same.
    if (CardContext == nullptr) {
        End(IDCANCEL);
    }
    if (variant_.accountName) {
        GetDlgItem(kAccountName)->SetWindowText(AccountNameText);
    }
    return TRUE;
}

// False when a picture could not be drawn (the random source failed).
bool CTransferConfirm::DrawPictures() {
    bool drawn =
        fromPicture_.DrawField(fromPicture_.Bitmap, FromText, kAccountWidth, FALSE, FALSE) == 0;
    // Once a picture fails, the later ones are skipped through the &&, but the payee name and the
    // remarks are still written.
    drawn =
        drawn && toPicture_.DrawField(toPicture_.Bitmap, ToText, kAccountWidth, FALSE, FALSE) == 0;
    if (variant_.phone) {
        GetDlgItem(kPayeeName)->SetWindowText(PayeeNameText);
    }
    drawn = drawn && amountPicture_.DrawField(amountPicture_.Bitmap, AmountText, kAmountWidth,
                                              FALSE, FALSE) == 0;
    WriteTexts();
    return drawn;
}

void CTransferConfirm::WriteTexts() {
    if ((variant_.remarkMask & kRemarkSelfBit) != 0) {
        GetDlgItem(kRemarkSelf)->SetWindowText(RemarkSelfText);
    }
    if ((variant_.remarkMask & kRemarkOtherBit) != 0) {
        GetDlgItem(kRemarkOther)->SetWindowText(RemarkOtherText);
    }
}

void CTransferConfirm::OnTimer(UINT_PTR /*id*/) {
    ConfirmDialogOnTimer(*this, countdown_, RemainingSeconds);
}

HBRUSH CTransferConfirm::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
    return ConfirmDialogOnCtlColor(*this, dc, control, ctlColor, dialogBrush_);
}

void CTransferConfirm::End(int result) {
    // Set before EndDialog so that a press handled afterwards finds it and cannot commit a second
    // time.
    ended_ = true;
    EndDialog(result);
}

void CTransferConfirm::BtnConfirm() {
    if (ended_) {
        return;  // a second press queued behind the one that ended the dialog
    }
    if (CardContext == nullptr) {
        End(IDCANCEL);
        return;
    }
    OutputDebugStringW(variant_.confirmTrace);
    // When the PIN is not asked for on screen, this is the only connection made before the card is
    // compared; otherwise Reconnect makes another one after the reinsertion.
    if (IFD_ConnectCard(*CardContext, ReaderName) != 0) {
        End(IDCANCEL);
        return;
    }
    // The order of the && matters: Reconnect prompts the customer, so it must not run for a reader
    // that does not need it.
    if (pin_step::AsksForPin(ReaderType) && !Reconnect()) {
        return;
    }
    if (!CheckSameCard(*this, *CardContext, CardIssuerId, CardAccount)) {
        return;
    }
    // Comes after the card check, so a wrong card or a failed reconnection does not alter the
    // form's amount.
    PrepareAmount();
    const std::int32_t result = RunCommit();
    // The dialog stays open with the amount already converted. The next press repeats the
    // connection and the card check before it commits again.
    if (result == rc::kMalformedCardAnswer) {
        MessageBox(u"交易資料寫入卡片失敗！請依網頁提示於讀卡機確認各項資料", u"",
                   MB_OK | MB_ICONWARNING);
        return;
    }
    End(result);
}

// False when the handler stops here: the prompt came too late (the dialog stays open) or the
// card could not be had again (the dialog ends with 2).
bool CTransferConfirm::Reconnect() {
    switch (
        ReinsertCard(*this, *CardContext, RemainingSeconds, ReaderName, variant_.reconnectTrace)) {
        case ReinsertOutcome::Reconnected:
            return true;
        case ReinsertOutcome::NotInTime:
            return false;
        case ReinsertOutcome::Failed:
            End(IDCANCEL);
            return false;
    }
    // Reached only for a value outside the enumerators; false then stops the press without a
    // commit.
    return false;
}

void CTransferConfirm::PrepareAmount() {
    // The flag keeps a repeated press from converting twice: "00000000150000" would become
    // "0000000015000000", a hundred times the amount.
    if (!amountConverted_) {
        Form->transAmount = CardAmount(Form->transAmount);
        amountConverted_ = true;
    }
    if (!variant_.phone) {
        OutputDebugStringA("out account and out amount is:\n");
        OutputDebugStringA(Form->transAmount.c_str());
        OutputDebugStringA(Form->DepositAccount.c_str());
    }
}

std::int32_t CTransferConfirm::RunCommit() {
    TransferOperation operation = TransferOperation::TransferPhone;
    // The phone variant decides first, whatever P_CODE holds. Otherwise only the length counts:
    // "G004A4" has six characters and gives Transfer, while a shorter, longer or empty code gives
    // BankCodeTransfer.
    if (!variant_.phone) {
        operation = Form->P_CODE.size() == kTacIdLength ? TransferOperation::Transfer
                                                        : TransferOperation::BankCodeTransfer;
    }
    if (operation == TransferOperation::Transfer) {
        // Must precede the Commit call, which expects TAC_ID to be set for Transfer; the other
        // operations leave the field as it was.
        Form->TAC_ID = Form->P_CODE;
    }
    // A caller that replaces Commit must supply a callable target, since calling an empty
    // std::function throws.
    return Commit(operation, *CardContext, *Form, SealedResult);
}
