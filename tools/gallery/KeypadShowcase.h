#pragma once

#include "toolkit/ColorStatic.h"
#include "toolkit/KeypadButton.h"
#include "toolkit/PictureControl.h"
#include "toolkit/VirtualKeypad.h"
#include "window/Dialog.h"

namespace gallery {

// A window of the gallery's own that shows the keypad widgets as the keypad dialogs use them: a
// verification code, an active account field, an amount, a PIN mask in the random font and the
// ten keys of a fresh layout, on the keypad dialogs' background.
class KeypadShowcase : public CDialog {
public:
    static constexpr int kTemplateId = 9100;

    KeypadShowcase();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlColor) override;

private:
    CVKB keypad_;
    GRD_image verifyCode_;
    GRD_image account_;
    GRD_image amount_;
    GRD_image pin_;
    ImgBtn keys_[CVKB::kPositions];
    CColorStatic hint_;
    CBrush dialogBrush_;
};

}  // namespace gallery
