#pragma once

#include "gdi/GdiObjects.h"
#include "gdi/WinTypes.h"
#include "window/WindowMessages.h"

class CColorStatic;
class CDC;
class CDialog;
class CWnd;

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

// The key filter of the keypad and confirmation dialogs: a key press (Enter, Esc and Tab too) is
// refused with a box (empty caption, no icon) and discarded; everything else, Alt keys included,
// goes to the dialog base's filter.
BOOL BlockKeysPreTranslateMessage(CDialog& dialog, MSG* message);

// The confirmation dialogs' background, under their labels too.
inline constexpr COLORREF kConfirmDialogColour = RGB(234, 235, 235);

// Button "取消" of a confirmation dialog: ends it with 8990.
void ConfirmDialogCancel(CDialog& dialog);

// One tick of a confirmation's countdown (timer 1, every second): the label turns red and shows
// the seconds left as "%03d", which then drop by one; a tick that finds them below 1 shows "000",
// sleeps one second, kills the timer and ends the dialog with 9950.
void ConfirmDialogOnTimer(CDialog& dialog, CColorStatic& countdown, int& remainingSeconds);

// Colours of a confirmation dialog: the control's own first (a CColorStatic sets its text
// colour), then the dialog's background under labels 1024, 1025 and the unnumbered ones; every
// request is answered with the dialog's brush.
HBRUSH ConfirmDialogOnCtlColor(CWnd& dialog, CDC* dc, CWnd* control, UINT ctlColor,
                               const CBrush& brush);
