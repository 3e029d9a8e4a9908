#pragma once

#include "window/Controls.h"

// A static text whose text colour its dialog sets (red for countdowns and warnings). After
// changing TextColor the dialog redraws the control (RedrawWindow).
class CColorStatic : public CStatic {
public:
    CColorStatic();
    ~CColorStatic() override;

    // The reflected colour request: the control's background and text colour, and its brush.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

    COLORREF BkColor;  // the button face, never changed
    COLORREF TextColor = RGB(0, 0, 0);
    CBrush Brush;  // of BkColor
};
