#pragma once

#include "base/CString.h"
#include "gdi/GdiObjects.h"
#include "window/Controls.h"

// An owner-drawn key of the on-screen keypad: its face shows Caption (the keypad's digit at the
// key's position) in dark green on white with random noise, and no frame or focus mark. A press
// shows only as the caption moved one pixel right and down; a disabled key draws its caption
// twice. The dialogs write Caption whenever the layout changes and Invalidate() the key; the
// button's own window text is never used.
class ImgBtn : public CButton {
public:
    ImgBtn();
    ~ImgBtn() override;

    // Draws buttons only. When the random source fails the face is left white, without caption.
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // The caption.
    CString PictureText() const override;

    LOGFONT Font;  // drawn without smoothing, so the colours stay exact
    CString Caption;
};
