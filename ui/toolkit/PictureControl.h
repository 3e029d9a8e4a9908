#pragma once

#include "base/CString.h"
#include "gdi/GdiObjects.h"
#include "window/Controls.h"

// A picture static that shows texts, input fields and the verification code as noisy pictures
// instead of window text: dark green characters on white, crossed by 8 short lines and 120
// pixels of random colours. Each drawing builds a new picture in the bitmap it is given (the
// dialogs pass the control's own Bitmap) and hands it to the control, which then takes the
// picture's size.
//
// A drawing returns 0, or -1 when the random source fails: the control then shows no picture,
// VerifyCode and ShownText are empty, and the dialog must not go on.
class GRD_image : public CStatic {
public:
    GRD_image();
    ~GRD_image() override;

    // A new code of six distinct digits in VerifyCode, drawn 150 x 25 pixels.
    int DrawVerifyCode(CBitmap& bitmap);
    // The text, 20 pixels a character by 20, in ShownText. An empty text shows no picture.
    int DrawTextImage(CBitmap& bitmap, const CString& text);
    // An input display `width` characters wide (20 pixels each, 1 to kMaxFieldWidth): the text
    // padded with at most 20 blanks, of which `width` characters are drawn; a red frame when
    // `active` (the field the keypad writes to); a random weight and slant when `randomFont`.
    // ShownText becomes the padded text. -1 for a width out of range, nothing changed.
    int DrawField(CBitmap& bitmap, const CString& text, int width, BOOL randomFont, BOOL active);
    // The verification code, when one is drawn.
    CString PictureText() const override;

    static constexpr int kMaxFieldWidth = 256;

    CBitmap Bitmap;  // holds no picture between drawings
    // The font description; each drawing sets the fields it uses, the others keep what the
    // drawing before left. Text is drawn without smoothing, so the colours stay exact.
    LOGFONT Font;
    CString VerifyCode;  // the digits of the last code drawn
    CString ShownText;   // the text drawn last

private:
    struct Layout;
    int Present(CBitmap& bitmap, const Layout& layout, int pictureWidth, int drawnCharacters,
                bool frame);
    int Fail();
};

// Six distinct decimal digits: the first any digit, each later one first drawn among 0 to 5 and,
// while it repeats an earlier digit, drawn again among 0 to 9. Empty when the random source fails
// or keeps repeating itself.
CString MakeVerifyCode();
