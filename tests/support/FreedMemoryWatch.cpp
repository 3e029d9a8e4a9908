/*
 * Replaces the global operator new and delete with versions built on calloc and free, and searches
 * each block just before it is freed. The text and the count live in one static object, which the
 * watch's constructor fills and its destructor switches off, so that delete can reach them.
 */
#include "support/FreedMemoryWatch.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

struct Watched {
    std::array<char, 64> text{};
    std::size_t size = 0;
    std::atomic<bool> active{false};
    std::atomic<std::size_t> blocks{0};
};

// Initialised at compile time, so allocations made while other static objects are constructed find
// it ready.
constinit Watched watched;

void* Allocate(std::size_t size) {
    // A request for 0 bytes takes 1, since operator new must return a non-null pointer.
    void* block = std::calloc(1, size == 0 ? 1 : size);  // NOLINT(cppcoreguidelines-no-malloc)
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void Release(void* block, std::size_t size) noexcept {
    if (block != nullptr && watched.active.load(std::memory_order_acquire)) {
        const char* bytes = static_cast<const char*>(block);
        const char* text = watched.text.data();
        if (std::search(bytes, bytes + size, text, text + watched.size) != bytes + size) {
            watched.blocks.fetch_add(1, std::memory_order_relaxed);
        }
    }
    std::free(block);  // NOLINT(cppcoreguidelines-no-malloc)
}

}  // namespace

FreedMemoryWatch::FreedMemoryWatch(std::string_view text) {
    // Only the first 64 characters of a longer text are searched for.
    watched.size = std::min(text.size(), watched.text.size());
    std::copy_n(text.begin(), watched.size, watched.text.begin());
    watched.blocks.store(0);
    // Set last, with release order, so a thread that sees it true also sees the text. An empty
    // text stays inactive, as it would match every block.
    watched.active.store(watched.size > 0, std::memory_order_release);
}

FreedMemoryWatch::~FreedMemoryWatch() {
    watched.active.store(false, std::memory_order_release);
}

std::size_t FreedMemoryWatch::Blocks() const {
    return watched.blocks.load();
}

void* operator new(std::size_t size) {
    return Allocate(size);
}

void* operator new[](std::size_t size) {
    return Allocate(size);
}

void operator delete(void* block) noexcept {
    // No size is passed here, so the allocator is asked; it may report more than was requested.
    Release(block, block == nullptr ? 0 : malloc_usable_size(block));
}

void operator delete[](void* block) noexcept {
    Release(block, block == nullptr ? 0 : malloc_usable_size(block));
}

void operator delete(void* block, std::size_t size) noexcept {
    Release(block, size);
}

void operator delete[](void* block, std::size_t size) noexcept {
    Release(block, size);
}
