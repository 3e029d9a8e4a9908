#pragma once

#include "toolkit/ColorStatic.h"
#include "window/Dialog.h"

// The countdown of a keypad dialog: timer 1, once a second. Each tick while seconds are left
// shows them ("%03d") in the red label and counts one down; at 0 the label shows "000", and one
// second later the dialog ends with 9950.
namespace dialog_countdown {

inline constexpr int kStart = 540;
inline constexpr UINT_PTR kTimerId = 1;
inline constexpr UINT kPeriod = 1000;
inline constexpr int kExpired = 9950;

// Sets the seconds, colours the label red and starts the timer.
void Start(CDialog& dialog, CColorStatic& label, int& seconds, int start);
// One tick; true when it ended the dialog.
bool Tick(CDialog& dialog, CColorStatic& label, int& seconds);

}  // namespace dialog_countdown
