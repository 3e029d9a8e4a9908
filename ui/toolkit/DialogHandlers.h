#pragma once

#include "gdi/WinTypes.h"
#include "window/WindowMessages.h"

class CDialog;

// Handlers that many message maps share.

// Swallows a command (the hidden button 1 of the keypad and confirmation dialogs, so Enter never
// ends them) or a notification.
inline void IgnoreCommand() {}

// The window is being shown or hidden: nothing beyond the default processing.
inline void DefaultOnShowWindow() {}

// Ends the dialog with IDCANCEL through the base class's cancel, whatever the dialog's own
// OnCancel does.
void CallBaseOnCancel(CDialog& dialog);

// Ends the dialog through its own (virtual) OnCancel.
void CallVirtualOnCancel(CDialog& dialog);

// The key filter of the keypad dialogs: a key press is refused with a box (empty caption, no
// icon) and discarded; everything else, Alt keys included, goes to the dialog base's filter.
BOOL BlockKeysPreTranslateMessage(CDialog& dialog, MSG* message);
