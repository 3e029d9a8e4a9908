/*
 * Makes HMAC-SHA1 and MD5 digests with OpenSSL's one-shot calls, so nothing is kept between calls.
 * Both functions compare the length OpenSSL reports with the algorithm's size before they report
 * success. MacMsg returns the bytes as a string, while Md5Digest fills the caller's buffer.
 */
#include "crypto/Digests.h"

#include <openssl/evp.h>

#include "crypto/CryptoBytes.h"
#include "crypto/OpensslHandles.h"

namespace {
constexpr std::size_t kSha1Size = 20;
constexpr std::size_t kMd5Size = 16;
}  // namespace

std::optional<std::string> MacMsg(std::string_view message, std::string_view key) {
    std::string digest(kSha1Size, '\0');
    std::size_t length = 0;
    // An empty key is handed over as a one-byte buffer of length 0: the MAC refuses a null key.
    const char noKey = 0;
    const unsigned char* keyBytes =
        key.empty() ? crypto::AsBytes({&noKey, 1}) : crypto::AsBytes(key);
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA1", nullptr, keyBytes, key.size(),
                  crypto::AsBytes(message), message.size(), crypto::AsBytes(digest), digest.size(),
                  &length) == nullptr ||
        length != kSha1Size) {
        return std::nullopt;
    }
    return digest;
}

int Md5Digest(std::size_t& outputSize, unsigned char* output, const void* data,
              std::size_t length) {
    // Checked before the output, so a call that lacks both gives 1.
    if (data == nullptr || length == 0) {
        return 1;
    }
    if (output == nullptr || outputSize < kMd5Size) {
        return 2;
    }
    // A separate count, so that outputSize changes only on success.
    unsigned int written = 0;
    if (EVP_Digest(data, length, output, &written, EVP_md5(), nullptr) != 1 ||
        written != kMd5Size) {
        return 3;
    }
    outputSize = kMd5Size;
    return 0;
}
