/*
 * Lets tests write and compare byte strings as hexadecimal text. Parsing pairs digits across
 * blanks and throws on bad input rather than returning part of the bytes; printing puts no blanks
 * between them.
 */
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Bytes from hexadecimal text, blanks ignored ("00 A4 04"), and back to uppercase text.
inline std::vector<std::uint8_t> HexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // Holds the first digit of a pair; -1 means none is waiting.
    int high = -1;
    for (const char c : text) {
        if (c == ' ') {
            continue;
        }
        const int value = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                   : -1;
        if (value < 0) {
            throw std::invalid_argument("HexBytes: not hexadecimal");
        }
        if (high < 0) {
            high = value;
        } else {
            // For "A4", high is 10 and value 4, giving 10 * 16 + 4 = 164.
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    // A digit is left without a partner, as in "00 A".
    if (high >= 0) {
        throw std::invalid_argument("HexBytes: odd number of digits");
    }
    return bytes;
}

inline std::string HexOf(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}
