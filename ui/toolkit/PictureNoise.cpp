/*
 * Turns bytes of the cryptographic generator into 32-bit values; RandomValue is the form of
 * RandomValues for a single one.
 */
#include "toolkit/PictureNoise.h"

#include <cstring>
#include <vector>

#include "base/DebugOutput.h"
#include "crypto/RandomSource.h"

bool RandomValues(std::span<std::uint32_t> values) {
    std::vector<unsigned char> bytes(values.size_bytes());
    if (!crypto::RandomBytes(bytes)) {
        OutputDebugStringA("The rand_s function failed!\n");
        return false;
    }
    // Copied only after success, so a failure leaves the caller's values as they were.
    std::memcpy(values.data(), bytes.data(), bytes.size());
    return true;
}

std::optional<std::uint32_t> RandomValue() {
    std::uint32_t value = 0;
    if (!RandomValues(std::span(&value, 1))) {
        return std::nullopt;
    }
    return value;
}
