#pragma once

#include <string>
#include <string_view>

// The EBCDIC code of a byte: IBM code page 1047 (from ISO 8859-1), except 0A→15, 85→04, 87→08,
// 8F→14, 92→25, 97→17, 9C→1A and 9D→1B.
unsigned char ToEbcdic(unsigned char byte);

// Two characters a byte: the low halves of their EBCDIC codes, the first in the high half. An odd
// last character is dropped. Digit text becomes packed decimal; "A" and "J" give 1, "S" 2, " " 0.
std::string PackDigitsEbcdic(std::string_view text);
