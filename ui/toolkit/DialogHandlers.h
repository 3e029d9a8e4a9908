#pragma once

class CDialog;

// Handlers that many message maps share.

// Swallows a command (the hidden button 1 of the keypad and confirmation dialogs, so Enter never
// ends them) or a notification.
inline void IgnoreCommand() {}

// Ends the dialog with IDCANCEL through the base class's cancel, whatever the dialog's own
// OnCancel does.
void CallBaseOnCancel(CDialog& dialog);
