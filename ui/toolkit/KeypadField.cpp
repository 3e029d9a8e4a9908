/*
 * Keeps a typed secret as a string of keypad tokens, one per digit, and decodes it only on
 * request. Append and Back change tokens and mask together, so a masked field has one "*" per
 * token. Decoding needs the keypad that issued the tokens.
 */
#include "toolkit/KeypadField.h"

#include "toolkit/SecretWipe.h"

KeypadField::~KeypadField() {
    WipeText(tokens);
}

bool KeypadField::Append(const CVKB& keypad, int position) {
    if (IsFull()) {
        return false;
    }
    SecretString token;
    // A failed lookup returns before tokens or mask change, so the two stay in step.
    if (keypad.GetKeyToken(position, token) != 0) {
        return false;
    }
    tokens += token;
    if (masked_) {
        mask += u'*';
    }
    return true;
}

bool KeypadField::Back() {
    // Less than one token's length means there is no digit to remove.
    if (tokens.size() < CVKB::kTokenLength) {
        return false;
    }
    // Overwritten first because resize only shortens the string and can leave the old characters
    // in its buffer.
    for (std::size_t i = tokens.size() - CVKB::kTokenLength; i < tokens.size(); ++i) {
        tokens[i] = '\0';
    }
    tokens.resize(tokens.size() - CVKB::kTokenLength);
    if (masked_ && !mask.IsEmpty()) {
        mask.Delete(mask.GetLength() - 1);
    }
    return true;
}

void KeypadField::Clear() {
    WipeText(tokens);
    mask.Empty();
}

SecretString KeypadField::Digits(const CVKB& keypad) const {
    SecretString digits;
    // Discards partial output, so callers see either all the digits or none.
    if (keypad.DecodeTokens(digits, tokens) != 0) {
        digits.clear();
    }
    return digits;
}

int KeypadField::Draw(const CVKB& keypad, bool active, bool randomFont) {
    // A masked field is drawn from its mask and never decoded.
    if (masked_) {
        return display_->DrawField(display_->Bitmap, mask, width_, randomFont, active);
    }
    const SecretString digits = Digits(keypad);
    return display_->DrawField(display_->Bitmap, CString::FromUtf8(digits), width_, randomFont,
                               active);
}

int KeypadField::DrawBlank() {
    return display_->DrawTextImage(display_->Bitmap, CString(u' ', width_));
}
