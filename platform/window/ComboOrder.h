#pragma once

#include "base/CString.h"

namespace platform {

// The order of a sorted combo box, as the desktop platform's collation gives it for these texts:
// blanks and punctuation before digits, digits before letters (case ignored), letters before
// other characters, and those in the order of code page 950, which for Chinese characters is the
// order of their stroke counts. A text sorts before the longer texts it begins.
int CompareComboText(const CString& a, const CString& b);

}  // namespace platform
