#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "base/ScopedInstall.h"

namespace crypto {

// Fills the bytes from the cryptographic library's generator; false when the generator fails,
// in which case nothing drawn may be used.
bool RandomBytes(std::span<unsigned char> bytes);

// Replaces the generator while it lives: a test's script of bytes, or a generator that fails.
using RandomSource = std::function<bool(std::span<unsigned char>)>;

// Installs a generator (empty: the system's) and returns the one it replaces.
RandomSource ExchangeRandomSource(RandomSource source);

using ScopedRandomSource = platform::ScopedInstall<RandomSource, &ExchangeRandomSource>;

}  // namespace crypto
