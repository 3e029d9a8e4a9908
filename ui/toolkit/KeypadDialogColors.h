#pragma once

#include "window/Dialog.h"

// The colours of a keypad dialog after the base handler: for static controls (read-only edits
// included) a white text background for edit 1030 and the dialog's grey for the PIN prompt 1044,
// the countdown 1046, the count 1047 to 1049 and the statics without an id. Every control, and the
// dialog itself, is given the dialog's brush, which it returns.
HBRUSH KeypadDialogOnCtlColor(CDialog& dialog, CBrush& dialogBrush, CDC* dc, CWnd* control,
                              UINT ctlColor);
