/*
 * Packs a PIN's digits two to a byte, padded with F, and wipes the block on failure and
 * destruction.
 */
#include "CardPinBlock.h"

#include <string.h>

#include <algorithm>

namespace {

constexpr std::size_t kDigits = CardPinBlock::kSize * 2;

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

}  // namespace

void WipeSecret(std::span<std::uint8_t> bytes) {
    explicit_bzero(bytes.data(), bytes.size());
}

CardPinBlock::~CardPinBlock() {
    WipeSecret(bytes_);
}

bool CardPinBlock::Pack(std::string_view pin) {
    // Anything after a null character or beyond kDigits is dropped, not refused.
    pin = pin.substr(0, std::min(pin.find('\0'), kDigits));
    for (std::size_t i = 0; i < kDigits; ++i) {
        const int value = HexValue(i < pin.size() ? pin[i] : 'F');
        if (value < 0) {
            WipeSecret(bytes_);
            return false;
        }
        std::uint8_t& byte = bytes_[i / 2];
        // The high half is assigned, which clears the old byte: "123456" gives 12 34 56, then FF.
        byte = static_cast<std::uint8_t>(i % 2 == 0 ? value << 4 : byte | value);
    }
    return true;
}
