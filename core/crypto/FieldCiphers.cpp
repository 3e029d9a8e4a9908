// The AES field ciphers of encrypted requests and reply values.
#include "crypto/BlockCiphers.h"
#include "crypto/CryptUtil.h"
#include "crypto/HexText.h"

namespace {

constexpr std::size_t kKeySize = 32;

std::optional<std::string> DecryptHex(std::string_view keyHex, std::string_view hex,
                                      std::string_view iv) {
    const auto key = HexStringToSecret(keyHex);
    const auto ciphertext = HexStringToBytes(hex);
    // A key member that was not loaded is an empty text and converts to zero bytes rather than
    // none, so the size is tested as well. The IV's length is checked later, in the cipher
    // routine.
    if (!key || key->size() != kKeySize || !ciphertext) {
        return std::nullopt;
    }
    return AesCbcDecrypt(*key, *ciphertext, iv);
}

}  // namespace

std::optional<std::string> CCryptUtil::AesDecryptHexA(std::string_view hex,
                                                      std::string_view iv) const {
    return DecryptHex(NEWAES, hex, iv);
}

std::string CCryptUtil::AesDecryptHexB(std::string_view hex, std::string_view iv) const {
    // Failure becomes an empty text here. It cannot be confused with an empty plaintext, for which
    // AesCbcDecrypt gives none as well.
    return DecryptHex(NEWBHO, hex, iv).value_or("");
}

std::string CCryptUtil::AesEncryptHexB(std::string_view text, std::string_view iv) const {
    const auto key = HexStringToSecret(NEWBHO);
    if (!key || key->size() != kKeySize) {
        return {};
    }
    return AesCbcEncryptHex(*key, iv, text);
}
