/*
 * Hands out random bytes from a replaceable source held in a single function-local static, falling
 * back to OpenSSL's generator while that source is empty.
 */
#include "crypto/RandomSource.h"

#include <openssl/rand.h>

#include <climits>
#include <utility>

namespace crypto {
namespace {

RandomSource& Installed() {
    static RandomSource source;
    return source;
}

}  // namespace

bool RandomBytes(std::span<unsigned char> bytes) {
    if (Installed()) {
        return Installed()(bytes);
    }
    // RAND_bytes takes its count as an int, so a larger span must be refused before the cast.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    return RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

RandomSource ExchangeRandomSource(RandomSource source) {
    return std::exchange(Installed(), std::move(source));
}

}  // namespace crypto
