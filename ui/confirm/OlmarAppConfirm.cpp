/*
 * Runs a confirmation that checks the card but commits nothing itself. SetData copies the reader
 * and card identity out of the form and must come before DoModal, since opening the dialog draws
 * AccountText and picks the hint from ReaderType. A confirm press then resets the connection, has
 * the card reinserted if the PIN is asked for on screen, and compares the card with the saved
 * identity. RemainingSeconds is shared by the timer and the reinsertion prompt, and ended_ makes
 * presses after the end do nothing.
 */
#include "confirm/OlmarAppConfirm.h"

#include "base/DebugOutput.h"
#include "confirm/CardConfirmSteps.h"
#include "confirm/ConfirmTexts.h"
#include "reader/IfdReader.h"
#include "resources/templates/ConfirmDialogIds.h"
#include "session/ResultCodes.h"
#include "toolkit/DialogHandlers.h"
#include "toolkit/PinStep.h"

using namespace confirm_ids;

namespace {

constexpr int kCountdownSeconds = 540;
constexpr int kAccountWidth = 20;

}  // namespace

COLMARAppConfirm::COLMARAppConfirm() : CDialog(kTemplateId) {
    MapCommand(kConfirm, &COLMARAppConfirm::OnBnClickedBtnConfirm);
    MapCommand(kCancel, [this] { ConfirmDialogCancel(*this); });
    // Windows turns Enter in a dialog into IDOK even when no such button exists, so it is mapped
    // apart from kConfirm.
    MapCommand(IDOK, IgnoreCommand);
}

COLMARAppConfirm::~COLMARAppConfirm() = default;

void COLMARAppConfirm::SetData(transactionForm* form) {
    Form = form;
    ReaderType = form->readerType;
    ReaderName = form->readerName;
    CardIssuerId = form->IssuerId;
    CardAccount = form->IssuerAccount;
    // The text is built once here; later changes to the form do not reach the picture.
    AccountText = OlmarAccountText(*form);
}

BOOL COLMARAppConfirm::PreTranslateMessage(MSG* message) {
    return BlockKeysPreTranslateMessage(*this, message);
}

void COLMARAppConfirm::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kAccountPicture, accountPicture_);
    DDX_Control(dx, kCountdown, countdown_);
    DDX_Control(dx, kCardHint, cardHint_);
    DDX_Text(dx, kActivity, ActivityText);
    DDX_Text(dx, kAccountLabel, AccountLabelText);
}

BOOL COLMARAppConfirm::OnInitDialog() {
    CDialog::OnInitDialog();
    ended_ = false;
    countdown_.TextColor = RGB(255, 0, 0);
    countdown_.RedrawWindow();
    // Set at each opening, so a value stored before DoModal has no effect.
    RemainingSeconds = kCountdownSeconds;
    SetTimer(1, 1000);
    dialogBrush_.CreateSolidBrush(kConfirmDialogColour);
    if (accountPicture_.DrawField(accountPicture_.Bitmap, AccountText, kAccountWidth, FALSE,
                                  FALSE) != 0) {
        // The timer is already running at this point; ended_ makes a press that still arrives
        // return at once.
        End(rc::kException);
        return TRUE;
    }
    if (pin_step::AsksForPin(ReaderType)) {
        cardHint_.ShowWindow(SW_HIDE);
    } else {
        cardHint_.TextColor = RGB(255, 0, 0);
        cardHint_.RedrawWindow();
    }
    return TRUE;
}

void COLMARAppConfirm::OnTimer(UINT_PTR /*id*/) {
    ConfirmDialogOnTimer(*this, countdown_, RemainingSeconds);
}

HBRUSH COLMARAppConfirm::OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) {
    return ConfirmDialogOnCtlColor(*this, dc, control, ctlColor, dialogBrush_);
}

void COLMARAppConfirm::End(int result) {
    ended_ = true;
    EndDialog(result);
}

void COLMARAppConfirm::OnBnClickedBtnConfirm() {
    if (ended_) {
        return;
    }
    if (CardContext == nullptr) {
        End(IDCANCEL);
        return;
    }
    OutputDebugStringW(u"call OnBnClickedBtnConfirm In COLMARAppConfirm\n");
    if (IFD_ResetConnection(*CardContext, ReaderName) != 0) {
        End(IDCANCEL);
        return;
    }
    if (pin_step::AsksForPin(ReaderType)) {
        // The seconds left serve as the prompt's poll budget, so a late press gives the customer
        // less time to reinsert the card.
        const ReinsertOutcome outcome =
            ReinsertCard(*this, *CardContext, RemainingSeconds, ReaderName, u"OLMARAppConfirm");
        if (outcome == ReinsertOutcome::Failed) {
            End(IDCANCEL);
        }
        // Covers both other outcomes: Failed has just ended the dialog above, while NotInTime
        // leaves it open for another press.
        if (outcome != ReinsertOutcome::Reconnected) {
            return;
        }
    }
    if (!CheckSameCard(*this, *CardContext, CardIssuerId, CardAccount)) {
        // A wrong card leaves the dialog open, and the next press starts again with the connection
        // reset.
        return;
    }
    End(rc::kOk);
}
