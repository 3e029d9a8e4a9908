/*
 * Turns Base64 key text into an OpenSSL key and encrypts short blocks with it. Parsing and
 * encryption are separate steps that share no state: the caller owns the parsed key and passes it
 * in by reference for each encryption.
 */
#include "crypto/RsaPublicKey.h"

#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "base/DebugOutput.h"
#include "crypto/Base64Text.h"
#include "crypto/CryptoBytes.h"

namespace {

constexpr std::size_t kMaxKeyText = 1024;

crypto::PublicKey ParseRsaKey(std::string_view keyText) {
    if (keyText.size() > kMaxKeyText) {
        return nullptr;
    }
    const auto der = Base64Decode(keyText);
    if (!der) {
        return nullptr;
    }
    // d2i_PUBKEY advances the pointer it is given, so it works on a separate cursor and not on the
    // buffer's own start.
    const unsigned char* cursor = crypto::AsBytes(*der);
    crypto::PublicKey key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der->size())));
    // The DER form can carry other key types, so the type is checked here, before a caller sets
    // RSA padding on the key.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        return nullptr;
    }
    return key;
}

}  // namespace

crypto::PublicKey ReadRSAPublicKey(std::string_view keyText) {
    crypto::PublicKey key = ParseRsaKey(keyText);
    if (!key) {
        OutputDebugStringA("read RSA pub key failed!!\n");
    }
    return key;
}

std::optional<std::string> RsaEncryptPkcs1(EVP_PKEY& key, std::string_view block) {
    const crypto::KeyContext context(EVP_PKEY_CTX_new(&key, nullptr));
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1) {
        return std::nullopt;
    }
    // With a null output the first call just reports the room needed; the second call encrypts and
    // sets length to the bytes written, to which the string is then cut.
    std::size_t length = 0;
    if (EVP_PKEY_encrypt(context.get(), nullptr, &length, crypto::AsBytes(block), block.size()) !=
        1) {
        return std::nullopt;
    }
    std::string ciphertext(length, '\0');
    if (EVP_PKEY_encrypt(context.get(), crypto::AsBytes(ciphertext), &length,
                         crypto::AsBytes(block), block.size()) != 1) {
        return std::nullopt;
    }
    ciphertext.resize(length);
    return ciphertext;
}
