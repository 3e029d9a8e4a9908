/*
 * Runs a dialog's timeout on a counter the dialog owns: Start sets it, and Tick must be called for
 * each timer message.
 */
#include "toolkit/Countdown.h"

#include "base/Clock.h"

namespace dialog_countdown {

void Start(CDialog& dialog, CColorStatic& label, int& seconds, int start) {
    label.TextColor = RGB(255, 0, 0);
    label.RedrawWindow();
    seconds = start;
    dialog.SetTimer(kTimerId, kPeriod);
}

bool Tick(CDialog& dialog, CColorStatic& label, int& seconds) {
    // The value is shown before it is lowered: from 540, the first tick shows 540, the 540th shows
    // 001 and the next one ends the dialog.
    if (seconds > 0) {
        CString text;
        text.Format("%03d", seconds);
        label.SetWindowText(text);
        label.RedrawWindow();
        --seconds;
        return false;
    }
    // Redrawn at once because the sleep below blocks this thread, and "000" would otherwise not be
    // painted in time.
    label.SetWindowText(u"000");
    label.RedrawWindow();
    ::Sleep(kPeriod);
    dialog.KillTimer(kTimerId);
    dialog.EndDialog(kExpired);
    return true;
}

}  // namespace dialog_countdown
