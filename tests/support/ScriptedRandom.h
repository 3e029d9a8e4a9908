#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "crypto/RandomSource.h"

// Replaces the random source while it lives: each 32-bit value drawn is the next one of the
// script (little-endian), then, once the script is used up, four bytes of `fill`. A fixed fill
// makes every picture's noise the same.
class ScriptedRandom {
public:
    explicit ScriptedRandom(unsigned char fill, std::vector<std::uint32_t> script = {})
        : script_(script.begin(), script.end()),
          fill_(fill),
          source_([this](std::span<unsigned char> bytes) { return Draw(bytes); }) {}

    // The value every draw gives once the script is used up.
    std::uint32_t FillValue() const { return 0x01010101U * fill_; }

private:
    bool Draw(std::span<unsigned char> bytes) {
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            std::uint32_t value = FillValue();
            if (!script_.empty()) {
                value = script_.front();
                script_.pop_front();
            }
            for (std::size_t b = 0; b < 4 && i + b < bytes.size(); ++b) {
                bytes[i + b] = static_cast<unsigned char>(value >> (8 * b));
            }
        }
        return true;
    }

    std::deque<std::uint32_t> script_;
    unsigned char fill_;
    crypto::ScopedRandomSource source_;
};
