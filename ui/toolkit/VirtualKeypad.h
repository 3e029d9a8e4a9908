#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/SecretText.h"

// The text of one field typed on a keypad: the 16-character tokens of the pressed positions in
// the order of pressing, at most 16 a field. Only the keypad that made them can decode them.
using KeypadTokens = SecretString;

// The model of a randomised ten-button keypad: four random permutations of the digits, the row
// the keypad shows, and for each button position a token that carries the digits of all four
// rows at that position, enciphered under the keypad's own random two-key triple-DES key and IV.
class CVKB {
public:
    static constexpr int kPositions = 10;
    static constexpr int kRows = 4;
    static constexpr std::size_t kTokenLength = 16;
    static constexpr std::size_t kMaxDigits = 16;

    CVKB() = default;
    virtual ~CVKB();
    CVKB(const CVKB&) = delete;
    CVKB& operator=(const CVKB&) = delete;

    // Draws the IV and then the key; once, before the first layout. 0, or -1 when the random
    // source fails (the keypad must then not be used).
    int InitKey();

    // A new layout and new tokens under the keypad's key and IV. 0, or -1 when the random source
    // fails; the previous layout then stays.
    int Generate();

    // The 16 token characters of a position (0 to 9). 0, or -1 for another position.
    int GetKeyToken(int position, SecretString& token) const;

    // One digit character per whole token, as the current layout reads it: a token that does not
    // decrypt ends the digits. Characters past the last whole token are ignored. 0, or -1 (nothing
    // written) for more than 16 tokens or a text that is not hexadecimal.
    int DecodeTokens(SecretString& digits, std::string_view tokens) const;

    // The tokens of the positions that show each digit. 0, or -1 (nothing written) when the text
    // holds a character other than a decimal digit or more than 16 of them.
    int EncodeDigits(std::string_view digits, KeypadTokens& tokens) const;

    // The block of four digit characters and four pad bytes of value 4, enciphered. 0, or -1.
    static int EncryptBlock(std::string_view digits, std::string& output, std::string_view key,
                            std::string_view iv);
    // Deciphers an 8-byte block; its last byte p, when below 9, says how many trailing bytes are
    // padding. 0 with the 8 - p bytes; -2 for a pad byte of 9 or more; -1 when it cannot decipher.
    static int DecryptBlock(SecretString& output, std::string_view iv, std::string_view key,
                            std::string_view block);

    std::array<std::array<char, kPositions>, kRows> rows{};
    int mode = 0;
    SecretString key;  // 16 bytes
    SecretString iv;   // 8 bytes
    std::array<std::string, kPositions> tokens;
    std::array<char, kPositions> shown{};
};

// 0 when the first n characters of the text are hexadecimal digits (either case), else -1.
int IsHexString(std::size_t count, std::string_view text);

// The bytes of the first n hexadecimal characters: 0, or -1 (nothing written) when n is odd or
// a character is not a hexadecimal digit.
int HexToBytesStrict(std::size_t count, std::string_view hex, std::string& bytes);

// One byte from the cryptographic library's generator; none when the generator fails.
std::optional<std::uint8_t> RandomByte();
