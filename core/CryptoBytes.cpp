/*
 * Overwrites a string's bytes before emptying it, since clear() need not erase them.
 */
#include "CryptoBytes.h"

#include <openssl/crypto.h>

namespace crypto {

void Wipe(std::string& secret) {
    OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

}  // namespace crypto
