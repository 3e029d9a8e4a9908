#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Byte strings handed to OpenSSL. Texts of the protocol are C strings: they end at their first
// zero byte.
namespace crypto {

inline const unsigned char* AsBytes(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

inline unsigned char* AsBytes(std::string& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

inline std::string_view UpToFirstZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Overwrites a text that held a key, PIN or plaintext (its whole buffer, not only what it holds
// now) and empties it.
void Wipe(std::string& secret);
// Overwrites bytes that held a secret, in a way the compiler keeps.
void Wipe(std::span<std::uint8_t> secret);

}  // namespace crypto
