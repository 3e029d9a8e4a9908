#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// The 8-byte PIN block the card compares: the PIN text (at most 36 characters, of which only the
// first 16 count) written over sixteen "F" characters and packed two hexadecimal digits a byte.
// Wiped when it ends.
class CardPinBlock {
public:
    static constexpr std::size_t kSize = 8;

    CardPinBlock() = default;
    ~CardPinBlock();
    CardPinBlock(const CardPinBlock&) = delete;
    CardPinBlock& operator=(const CardPinBlock&) = delete;

    // False, with the block left zero, when one of the 16 digits is not hexadecimal or the text
    // is longer than 36 characters.
    bool Pack(std::string_view pin);

    const std::array<std::uint8_t, kSize>& Bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, kSize> bytes_{};
};
