/*
 * Picks the text background for a keypad dialog's static controls by control id and hands the
 * dialog's own brush back for everything.
 */
#include "toolkit/KeypadDialogColors.h"

#include <algorithm>

#include "resources/templates/TransferInputIds.h"

namespace {

using namespace transfer_input;

constexpr COLORREF kGrey = RGB(234, 235, 235);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// IDC_STATIC is the id that unnamed statics share, so one entry covers them all.
constexpr int kGreyLabels[] = {kPinLabel,      kCountdownLabel, kPinCountOpen,
                               kPinCountLabel, kPinCountClose,  IDC_STATIC};

}  // namespace

HBRUSH KeypadDialogOnCtlColor(CDialog& dialog, CBrush& dialogBrush, CDC* dc, CWnd* control,
                              UINT ctlColor) {
    // Called for its effect on the device context, and first, so that the backgrounds set below
    // win; the brush it returns is dropped.
    dialog.CDialog::OnCtlColor(dc, control, ctlColor);
    if (ctlColor == CTLCOLOR_STATIC && control != nullptr) {
        const int id = control->GetDlgCtrlID();
        if (id == kVerifyCodeEdit) {
            dc->SetBkColor(kWhite);
        } else if (std::find(std::begin(kGreyLabels), std::end(kGreyLabels), id) !=
                   std::end(kGreyLabels)) {
            dc->SetBkColor(kGrey);
        }
    }
    return dialogBrush;
}
