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

std::string BytesToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        hex += kDigits[value >> 4];
        hex += kDigits[value & 0x0F];
    }
    return hex;
}

std::optional<std::string> HexStringToBytes(std::string_view hex) {
    std::string bytes;
    if (hex.size() % 2 != 0 || HexToBytes(hex, bytes) != 0) {
        return std::nullopt;
    }
    return bytes;
}
