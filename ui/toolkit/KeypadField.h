#pragma once

#include "base/CString.h"
#include "base/SecretText.h"
#include "toolkit/PictureControl.h"
#include "toolkit/VirtualKeypad.h"

// One field typed on the on-screen keypad: the tokens of the keys pressed, an optional mask of
// one "*" a digit, the field's digit limit and its display. Tokens, mask and decoded digits are
// wiped when the field is cleared or destroyed.
class KeypadField {
public:
    KeypadField(GRD_image& display, int width, int limit, bool masked)
        : display_(&display), width_(width), limit_(limit), masked_(masked) {}
    ~KeypadField();
    KeypadField(const KeypadField&) = delete;
    KeypadField& operator=(const KeypadField&) = delete;

    int Count() const { return static_cast<int>(tokens.size() / CVKB::kTokenLength); }
    bool IsEmpty() const { return tokens.empty(); }
    bool IsFull() const { return Count() >= limit_; }
    int Width() const { return width_; }

    // Appends the token of the key position; false when the field is full or the position is
    // not a key.
    bool Append(const CVKB& keypad, int position);
    // Drops the last digit; false when there is none.
    bool Back();
    void Clear();
    // The digits as the keypad reads the tokens (empty when they do not decode).
    SecretString Digits(const CVKB& keypad) const;

    // Draws the display: the mask, or the decoded digits, padded to the field's width. 0, or -1
    // when the picture cannot be drawn.
    int Draw(const CVKB& keypad, bool active, bool randomFont = false);
    // Draws the display as blanks of the field's width, without frame, as a plain text picture.
    int DrawBlank();

    KeypadTokens tokens;
    CString mask;

private:
    GRD_image* display_;
    int width_;
    int limit_;
    bool masked_;
};
