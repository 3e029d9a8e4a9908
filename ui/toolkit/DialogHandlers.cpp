/*
 * Gives message maps free functions for the two ways to cancel and for refusing physical keys.
 */
#include "toolkit/DialogHandlers.h"

#include "toolkit/TransferMessages.h"
#include "window/Dialog.h"

void CallBaseOnCancel(CDialog& dialog) {
    // The qualified name bypasses virtual dispatch, so an override of OnCancel is not run.
    dialog.CDialog::OnCancel();
}

void CallVirtualOnCancel(CDialog& dialog) {
    dialog.OnCancel();
}

BOOL BlockKeysPreTranslateMessage(CDialog& dialog, MSG* message) {
    if (message->message == WM_KEYDOWN) {
        dialog.MessageBox(transfer_text::kUseOnScreenKeypad, u"", MB_OK);
        return TRUE;
    }
    return dialog.CDialog::PreTranslateMessage(message);
}
