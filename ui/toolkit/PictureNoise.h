#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "gdi/WinTypes.h"

// What the noisy pictures of the keypad dialogs share: their colours and their random values.

// Texts in the pictures and on the keypad faces.
inline constexpr COLORREF kPictureTextColour = RGB(0, 85, 0);
inline constexpr COLORREF kPictureBackground = RGB(255, 255, 255);

// Random 32-bit values from the cryptographic generator (crypto::RandomBytes, replaceable in
// tests). A failing generator is traced ("The rand_s function failed!\n") and yields nothing:
// the caller then draws nothing random, never a zero in place of a value.
std::optional<std::uint32_t> RandomValue();
bool RandomValues(std::span<std::uint32_t> values);
