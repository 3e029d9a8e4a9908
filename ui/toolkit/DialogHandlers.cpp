#include "DialogHandlers.h"

#include "Dialog.h"

void CallBaseOnCancel(CDialog& dialog) {
    dialog.CDialog::OnCancel();
}
