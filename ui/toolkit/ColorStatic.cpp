/*
 * Answers the control's colour request from its own members, so a changed TextColor shows at the
 * next repaint.
 */
#include "toolkit/ColorStatic.h"

CColorStatic::CColorStatic() : BkColor(GetSysColor(COLOR_BTNFACE)), Brush(BkColor) {}

CColorStatic::~CColorStatic() = default;

HBRUSH CColorStatic::CtlColor(CDC* dc, UINT /*ctlColor*/) {
    dc->SetBkColor(BkColor);
    dc->SetTextColor(TextColor);
    return Brush;
}
