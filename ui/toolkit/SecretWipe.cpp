#include "toolkit/SecretWipe.h"

#include <openssl/crypto.h>

void WipeText(std::string& text) {
    if (!text.empty()) {
        OPENSSL_cleanse(text.data(), text.size());
    }
    text.clear();
}
