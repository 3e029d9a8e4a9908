#pragma once

#include <string>
#include <string_view>

#include "base/CString.h"

// Conversions between the service's three text encodings. Code page 950 and UTF-8 texts are byte
// strings; a text is converted up to its first zero byte, as the C strings the protocol carries.
// Characters the target cannot hold become "?".
CString Big5ToCString(std::string_view big5);
std::string CStringToBig5(const CString& text);
std::string Utf8ToBig5(std::string_view utf8);
CString Utf8ToCString(std::string_view utf8);

// 1 when the last digit of the text is the modulus-11 check digit of the digits before it, else 0.
// The digit at position i (from 0 at the left) weighs i + 2. Throws std::invalid_argument for an
// empty text.
int CheckAccountDigit(const CString& digits);

// Splits the text at each delimiter into the array and returns the number of pieces. Only pieces
// that a delimiter ends are stored; an empty delimiter gives 0.
int SplitCString(const CString& text, const CString& delimiter, CStringArray& pieces);

// True when both texts have the same length and each pair of bytes is equal once upper-cased
// (C locale); two empty texts are equal.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
