#include "toolkit/DialogHandlers.h"

#include "window/Dialog.h"

void CallBaseOnCancel(CDialog& dialog) {
    dialog.CDialog::OnCancel();
}
