#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Storage for PINs, passwords, tokens and keys. Its bytes always live in allocated memory (no
// small-string buffer inside the object), and every block it lets go of, on growth, clear,
// assignment and destruction, is overwritten first.
namespace platform {

// The member names are those of the standard containers, so that the types stand where a string
// or an allocator is expected.
// NOLINTBEGIN(readability-identifier-naming)

// Overwrites memory in a way the compiler keeps.
void WipeMemory(void* memory, std::size_t size);

template <class T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit

    T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* memory, std::size_t count) noexcept {
        WipeMemory(memory, count * sizeof(T));
        std::allocator<T>().deallocate(memory, count);
    }
    friend bool operator==(const WipingAllocator&, const WipingAllocator&) { return true; }
};

// A byte sequence that wipes what it held; Terminated keeps a zero after the bytes (c_str).
template <class Byte, bool Terminated>
class SecretBuffer {
public:
    SecretBuffer() = default;
    SecretBuffer(std::span<const Byte> bytes) { assign(bytes); }  // NOLINT: taken as a value
    SecretBuffer(const SecretBuffer& other) : SecretBuffer(other.span()) {}
    SecretBuffer(SecretBuffer&& other) noexcept = default;
    SecretBuffer& operator=(const SecretBuffer& other) {
        if (this != &other) {
            assign(other.span());
        }
        return *this;
    }
    SecretBuffer& operator=(SecretBuffer&& other) noexcept {
        if (this != &other) {
            WipeAll();
            bytes_ = std::move(other.bytes_);  // the old block goes back through the allocator
            other.bytes_.clear();
        }
        return *this;
    }
    ~SecretBuffer() { WipeAll(); }

    void assign(std::span<const Byte> bytes) {
        if (bytes.size() + kTail > bytes_.capacity()) {
            Storage fresh;
            fresh.reserve(bytes.size() + kTail);
            fresh.assign(bytes.begin(), bytes.end());
            bytes_.swap(fresh);
        } else {
            Storage copy(bytes.begin(), bytes.end());  // the bytes may be this one's own
            clear();
            bytes_.assign(copy.begin(), copy.end());
        }
        Terminate();
    }
    void append(std::span<const Byte> bytes) {
        const std::size_t held = size();
        if (held + bytes.size() + kTail > bytes_.capacity()) {
            Storage grown;
            grown.reserve(2 * (held + bytes.size()) + kTail);
            grown.assign(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(held));
            grown.insert(grown.end(), bytes.begin(), bytes.end());
            bytes_.swap(grown);
        } else {
            Storage copy(bytes.begin(), bytes.end());
            bytes_.resize(held);
            bytes_.insert(bytes_.end(), copy.begin(), copy.end());
        }
        Terminate();
    }
    void push_back(Byte byte) { append(std::span<const Byte>(&byte, 1)); }
    // Shortens (the dropped bytes wiped) or lengthens with zero bytes.
    void resize(std::size_t count) {
        const std::size_t held = size();
        if (count >= held) {
            const std::vector<Byte> zeros(count - held);
            append(zeros);
            return;
        }
        WipeMemory(data() + count, (held - count) * sizeof(Byte));
        bytes_.resize(count);
        Terminate();
    }
    // Overwrites every byte of the storage and empties it; the storage stays for reuse.
    void clear() {
        WipeAll();
        bytes_.clear();
    }

    std::size_t size() const { return bytes_.empty() ? 0 : bytes_.size() - kTail; }
    bool empty() const { return size() == 0; }
    // Bytes the storage holds without growing, its terminating zero included.
    std::size_t capacity() const { return bytes_.capacity(); }
    Byte* data() { return bytes_.data(); }
    const Byte* data() const { return bytes_.data(); }
    Byte& operator[](std::size_t index) { return bytes_[index]; }
    const Byte& operator[](std::size_t index) const { return bytes_[index]; }
    Byte* begin() { return data(); }
    Byte* end() { return data() + size(); }
    const Byte* begin() const { return data(); }
    const Byte* end() const { return data() + size(); }
    std::span<const Byte> span() const { return {data(), size()}; }

    friend bool operator==(const SecretBuffer& a, const SecretBuffer& b) {
        return std::ranges::equal(a.span(), b.span());
    }

private:
    using Storage = std::vector<Byte, WipingAllocator<Byte>>;
    static constexpr std::size_t kTail = Terminated ? 1 : 0;

    void Terminate() {
        if constexpr (Terminated) {
            bytes_.push_back(Byte{});
        }
    }
    void WipeAll() { WipeMemory(bytes_.data(), bytes_.capacity() * sizeof(Byte)); }

    Storage bytes_;  // empty, or the bytes and, when Terminated, a zero
};

using SecretBytes = SecretBuffer<std::uint8_t, false>;

// Secret text: a byte string that converts to std::string_view and ends with a zero byte.
class SecretString : public SecretBuffer<char, true> {
public:
    using Base = SecretBuffer<char, true>;
    SecretString() = default;
    SecretString(std::string_view text) : Base(std::span(text.data(), text.size())) {}  // NOLINT
    SecretString(const char* text) : SecretString(std::string_view(text)) {}            // NOLINT
    SecretString(const std::string& text) : SecretString(std::string_view(text)) {}     // NOLINT

    SecretString& operator=(std::string_view text) {
        assign(std::span(text.data(), text.size()));
        return *this;
    }
    SecretString& operator=(const char* text) { return *this = std::string_view(text); }
    SecretString& operator=(const std::string& text) { return *this = std::string_view(text); }
    SecretString& operator+=(std::string_view text) {
        append(std::span(text.data(), text.size()));
        return *this;
    }
    SecretString& operator+=(char ch) {
        push_back(ch);
        return *this;
    }

    const char* c_str() const { return empty() ? "" : data(); }
    std::string_view view() const { return {data(), size()}; }
    operator std::string_view() const { return view(); }  // NOLINT: used as text

    friend bool operator==(const SecretString& a, const SecretString& b) {
        return a.view() == b.view();
    }
    friend bool operator==(const SecretString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const SecretString& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const SecretString& a, const char* b) { return a.view() == b; }
};

// NOLINTEND(readability-identifier-naming)

}  // namespace platform

using platform::SecretBytes;
using platform::SecretString;
