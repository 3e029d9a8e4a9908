#pragma once

#include <string_view>

// Checks that a text arriving in pieces is UTF-8 (RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF); a character may be split between pieces.
class Utf8Check {
public:
    // Takes the next piece; false once the text so far cannot be UTF-8.
    bool Add(std::string_view piece);

    // True when the text so far is UTF-8 and ends with a whole character.
    bool Complete() const { return valid_ && pending_ == 0; }

    // Starts on a new text.
    void Reset() { *this = Utf8Check(); }

private:
    bool AddByte(unsigned char byte);

    bool valid_ = true;
    int pending_ = 0;  // continuation bytes still due for the current character
    // The range the next continuation byte must lie in.
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
};
