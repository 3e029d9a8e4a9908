#pragma once

#include <cstddef>
#include <string_view>

// Watches what the program hands back to the C++ heap: while a watch lives, every block that
// operator delete receives is searched for the watch's text first. Every block operator new
// gives out starts zeroed, so a freed block holds the text only where its owner wrote it and did
// not wipe it. The program that links this file takes its operator new and delete; one watch at
// a time.
class FreedMemoryWatch {
public:
    explicit FreedMemoryWatch(std::string_view text);
    ~FreedMemoryWatch();
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    // How many blocks freed since the watch began held the text.
    std::size_t Blocks() const;
};
