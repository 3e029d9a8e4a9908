#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace crypto {

// Fills the bytes from the cryptographic library's generator; false when the generator fails,
// in which case nothing drawn may be used.
bool RandomBytes(std::span<unsigned char> bytes);

// Replaces the generator while it lives: a test's script of bytes, or a generator that fails.
class ScopedRandomSource {
public:
    using Source = std::function<bool(std::span<unsigned char>)>;

    explicit ScopedRandomSource(Source source);
    ~ScopedRandomSource();
    ScopedRandomSource(const ScopedRandomSource&) = delete;
    ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

private:
    Source previous_;
};

}  // namespace crypto
