/*
 * Converts between bytes and hexadecimal digits, with HexDigitValue as the one reader of a digit.
 * HexOf and BytesOf are templates over the string type, so key material is built directly in a
 * SecretString by the code that serves std::string.
 */
#include "crypto/HexText.h"

#include <algorithm>

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

int HexToBytes(std::string_view hex, std::string& bytes) {
    // The whole text is checked before anything is converted, including an odd last character:
    // "ABC" gives the byte AB, but "ABG" gives -1.
    if (!std::all_of(hex.begin(), hex.end(), [](char c) { return HexDigitValue(c) >= 0; })) {
        return -1;
    }
    std::string converted(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < converted.size(); ++i) {
        converted[i] =
            static_cast<char>(HexDigitValue(hex[2 * i]) * 16 + HexDigitValue(hex[2 * i + 1]));
    }
    bytes = std::move(converted);
    return 0;
}

namespace {

template <class Text>
Text HexOf(std::string_view bytes) {
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    Text hex;
    for (const char byte : bytes) {
        // Where char is signed, a byte from 80 up would be negative and its shifted value no valid
        // index.
        const auto value = static_cast<unsigned char>(byte);
        hex += kDigits[value >> 4];
        hex += kDigits[value & 0x0F];
    }
    return hex;
}

template <class Bytes>
std::optional<Bytes> BytesOf(std::string_view hex) {
    // An even length also keeps hex[i + 1] within the text.
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    Bytes bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigitValue(hex[i]);
        const int low = HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "4F" gives 4 * 16 + 15 = 79.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

}  // namespace

std::string BytesToHex(std::string_view bytes) {
    return HexOf<std::string>(bytes);
}

SecretString BytesToSecretHex(std::string_view bytes) {
    return HexOf<SecretString>(bytes);
}

std::optional<std::string> HexStringToBytes(std::string_view hex) {
    return BytesOf<std::string>(hex);
}

std::optional<SecretString> HexStringToSecret(std::string_view hex) {
    return BytesOf<SecretString>(hex);
}
