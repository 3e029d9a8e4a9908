/*
 * Converts between bytes and Base64 text with OpenSSL's block functions, checking beforehand what
 * those take on trust: lengths that fit an int, and well-formed text.
 */
#include "crypto/Base64Text.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>

#include "crypto/CryptoBytes.h"

std::string Base64Encode(std::string_view bytes) {
    // Keeps the encoded length within an int. Input that is too long gives an empty text, just as
    // empty input does.
    if (bytes.size() > INT_MAX / 4 * 3) {
        return {};
    }
    // Four characters for each started group of three bytes, plus the null OpenSSL appends: 5
    // bytes need 8 + 1. The resize below drops the null.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int length = EVP_EncodeBlock(crypto::AsBytes(text), crypto::AsBytes(bytes),
                                       static_cast<int>(bytes.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    text = end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
    const std::size_t padding = text.size() - (text.find_last_not_of('=') + 1);
    const auto isBase64 = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '/';
    };
    // Whitespace is accepted only at the end, where it was trimmed above; inside the text it fails
    // this check, as does a misplaced '='.
    if (padding > 2 || text.size() % 4 != 0 || text.size() > INT_MAX ||
        !std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), isBase64)) {
        return std::nullopt;
    }
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    const int length = EVP_DecodeBlock(crypto::AsBytes(bytes), crypto::AsBytes(text),
                                       static_cast<int>(text.size()));
    if (length < 0) {
        return std::nullopt;
    }
    // The decoder counts padding characters as zero bytes.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}
