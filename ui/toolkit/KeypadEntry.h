#pragma once

#include <span>

#include "toolkit/ColorStatic.h"
#include "toolkit/KeypadButton.h"
#include "toolkit/VirtualKeypad.h"
#include "window/Controls.h"

// The small steps every keypad dialog takes alike.
namespace keypad_entry {

// Each key's caption becomes the digit the layout shows at its position.
void ShowKeyCaptions(const CVKB& keypad, std::span<ImgBtn> keys);
// A digit count ("%01d"), redrawn.
void ShowCount(CColorStatic& label, int count);
// The verification code is typed as the keys show it: the key's digit appended to the edit.
void TypeShownDigit(CEdit& edit, const CVKB& keypad, int position);
// The edit's last character removed; nothing when it is empty.
void DropLastCharacter(CEdit& edit);

}  // namespace keypad_entry
