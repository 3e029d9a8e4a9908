#include "crypto/CryptoBytes.h"

#include <openssl/crypto.h>

namespace crypto {

void Wipe(std::string& secret) {
    secret.resize(secret.capacity());  // in place: reaches what earlier, longer values left
    OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

void Wipe(std::span<std::uint8_t> secret) {
    OPENSSL_cleanse(secret.data(), secret.size());
}

}  // namespace crypto
