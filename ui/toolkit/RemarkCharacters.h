#pragma once

#include <string_view>

// The characters a remark may not hold: the space and the ASCII punctuation, the symbols of code
// page 950 from 0xA140 to 0xA24F (full-width and vertical punctuation, brackets, quotation marks,
// mathematical signs, arrows, units and currency signs) and the full-width square brackets and
// quotation mark. Letters, digits and Chinese characters, full-width ones included, are allowed.
bool ContainsForbiddenChar(std::u16string_view text);

// The number of characters in that set.
int ForbiddenCharCount();

// Whether code page 950 holds every character of the text, so it reaches the bank unchanged
// (any other character would arrive as "?").
bool FitsCodePage950(std::u16string_view text);
