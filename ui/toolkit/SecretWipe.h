#pragma once

#include "base/SecretText.h"

// Empties a text that held digits of a PIN, an account or an amount, or their tokens; the
// secret text overwrites what it held.
inline void WipeText(SecretString& text) {
    text.clear();
}
