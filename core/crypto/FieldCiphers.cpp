// The AES field ciphers of encrypted requests and reply values.
#include "crypto/BlockCiphers.h"
#include "crypto/CryptUtil.h"
#include "crypto/CryptoBytes.h"
#include "crypto/HexText.h"

namespace {

constexpr std::size_t kKeySize = 32;

std::optional<std::string> DecryptHex(std::string_view keyHex, std::string_view hex,
                                      std::string_view iv) {
    auto key = HexStringToBytes(keyHex);
    const auto ciphertext = HexStringToBytes(hex);
    std::optional<std::string> plaintext;
    if (key && key->size() == kKeySize && ciphertext) {
        plaintext = AesCbcDecrypt(*key, *ciphertext, iv);
    }
    if (key) {
        crypto::Wipe(*key);
    }
    return plaintext;
}

}  // namespace

std::optional<std::string> CCryptUtil::AesDecryptHexA(std::string_view hex,
                                                      std::string_view iv) const {
    return DecryptHex(NEWAES, hex, iv);
}

std::string CCryptUtil::AesDecryptHexB(std::string_view hex, std::string_view iv) const {
    return DecryptHex(NEWBHO, hex, iv).value_or("");
}

std::string CCryptUtil::AesEncryptHexB(std::string_view text, std::string_view iv) const {
    auto key = HexStringToBytes(NEWBHO);
    if (!key || key->size() != kKeySize) {
        return {};
    }
    std::string hex = AesCbcEncryptHex(*key, iv, text);
    crypto::Wipe(*key);
    return hex;
}
