/*
 * Packs PIN text into the fixed 8-byte block and wipes it on destruction and on each failed Pack,
 * so a refused PIN leaves no partial digits behind.
 */
#include "reader/CardPinBlock.h"

#include "crypto/CryptoBytes.h"
#include "crypto/HexText.h"

namespace {

constexpr std::size_t kDigits = CardPinBlock::kSize * 2;
// The longest PIN text taken; only its first kDigits characters count.
constexpr std::size_t kMaxPinText = 36;

}  // namespace

CardPinBlock::~CardPinBlock() {
    crypto::Wipe(bytes_);
}

bool CardPinBlock::Pack(std::string_view pin) {
    pin = pin.substr(0, pin.find('\0'));
    if (pin.size() > kMaxPinText) {
        crypto::Wipe(bytes_);
        return false;
    }
    pin = pin.substr(0, kDigits);
    for (std::size_t i = 0; i < kDigits; ++i) {
        const int value = HexDigitValue(i < pin.size() ? pin[i] : 'F');
        if (value < 0) {
            crypto::Wipe(bytes_);
            return false;
        }
        std::uint8_t& byte = bytes_[i / 2];
        // The high digit overwrites the byte, so a reused block keeps nothing old: "12345" gives
        // 12 34 5F, then FF to the end.
        byte = static_cast<std::uint8_t>(i % 2 == 0 ? value << 4 : byte | value);
    }
    return true;
}
