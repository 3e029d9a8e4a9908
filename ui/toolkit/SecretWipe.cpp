/*
 * Wipes a text held in a plain std::string through crypto::Wipe.
 */
#include "toolkit/SecretWipe.h"

#include "crypto/CryptoBytes.h"

void WipeText(std::string& text) {
    crypto::Wipe(text);
}
