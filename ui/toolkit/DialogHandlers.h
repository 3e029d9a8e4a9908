#pragma once

#include "gdi/GdiObjects.h"
#include "window/WindowMessages.h"

class CColorStatic;
class CDC;
class CDialog;
class CWnd;

// Handlers that many message maps share.

// Swallows a command (the hidden button 1 of the keypad and confirmation dialogs, so Enter never
// ends them) or a notification.
inline void IgnoreCommand() {}

// Ends the dialog with IDCANCEL through the base class's cancel, whatever the dialog's own
// OnCancel does.
void CallBaseOnCancel(CDialog& dialog);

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

// The key filter of the dialogs that take input from their on-screen keypad only: every key
// press (Enter, Esc and Tab too) shows "為避免交易資料遭竄改，\n請使用畫面上的數字鍵盤" and is
// discarded. Keys with Alt (WM_SYSKEYDOWN) and everything else go to the dialog's own filter.
BOOL BlockKeysPreTranslateMessage(CDialog& dialog, MSG* message);
