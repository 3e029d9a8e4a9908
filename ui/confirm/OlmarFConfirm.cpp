/*
 * Shows the from, to and amount texts of a transfer and returns the customer's answer; it touches
 * neither the card nor the form's contents. SetData must run before DoModal with a valid form,
 * because it builds the texts that OnInitDialog writes into the edits. CardContext is only tested
 * for presence when the dialog opens.
 */
#include "confirm/OlmarFConfirm.h"

#include "base/DebugOutput.h"
#include "confirm/ConfirmTexts.h"
#include "resources/templates/ConfirmDialogIds.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"
#include "toolkit/DialogHandlers.h"

using namespace confirm_ids;

COLMARFConfirm::COLMARFConfirm() : CDialog(kTemplateId) {
    MapCommand(IDOK, &COLMARFConfirm::OnBnClickedOk);
    // Goes through the shared cancel helper, so the button's result differs from the plain
    // IDCANCEL that a missing card context gives.
    MapCommand(IDCANCEL, [this] { ConfirmDialogCancel(*this); });
}

COLMARFConfirm::~COLMARFConfirm() = default;

void COLMARFConfirm::SetData(transactionForm* form) {
    Form = form;
    FromText = TransferFromText(*form);
    ToText = TransferToText(*form);
    AmountText = Big5ToCString(form->transAmount);
}

BOOL COLMARFConfirm::PreTranslateMessage(MSG* message) {
    return BlockKeysPreTranslateMessage(*this, message);
}

// A stop ends it as its cancel button does.
void COLMARFConfirm::OnCancel() {
    ConfirmDialogCancel(*this);
}

BOOL COLMARFConfirm::OnInitDialog() {
    CDialog::OnInitDialog();
    dialogBrush_.CreateSolidBrush(kConfirmDialogColour);
    GetDlgItem(kFromEdit)->SetWindowText(FromText);
    GetDlgItem(kToEdit)->SetWindowText(ToText);
    GetDlgItem(kAmountEdit)->SetWindowText(AmountText);
    OutputDebugStringW(u"call OnInitDialog In CTransFConfirm");
    // Tested after the edits are filled. EndDialog during initialization only marks the dialog to
    // close, so returning TRUE afterwards is still in order.
    if (CardContext == nullptr) {
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

HBRUSH COLMARFConfirm::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
    return ConfirmDialogOnCtlColor(*this, dc, control, ctlColor, dialogBrush_);
}

void COLMARFConfirm::OnBnClickedOk() {
    EndDialog(rc::kOk);
}
