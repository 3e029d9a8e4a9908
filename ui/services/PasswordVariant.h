#pragma once

#include <string_view>

#include "gdi/WinTypes.h"

// What one service password dialog is: a row of this table drives the shared engine
// (PasswordInputDialog).
struct PasswordVariant {
    UINT templateId;
    int passwordPicture;
    int confirmPicture;
    int minDigits;       // of the password at confirmation
    int maxDigits;       // of the password and the confirmation, also the width of their displays
    bool passwordRules;  // no run and no digit repeated throughout
    std::u16string_view caption;  // of every box
    bool ownKeyFilter;  // the key refusal with the caption; else the shared one (empty caption)
    std::u16string_view passwordFull;  // a key pressed with the password full
    std::u16string_view confirmFull;   // the same for the confirmation
    std::u16string_view lengthWrong;   // the password's length at confirmation
    std::u16string_view mismatch;      // the two entries differ
};
