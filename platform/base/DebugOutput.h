#pragma once

#include <string>
#include <string_view>

// Stand-ins for the debugger output of the service's traces. Silent unless the environment
// variable ATM_DEBUG_OUTPUT names where the lines go: a file path (appended to) or "stderr".
// Narrow text is written as its bytes; wide text is written as UTF-8.
void OutputDebugStringA(const char* text);
void OutputDebugStringW(const char16_t* text);

namespace platform {

// True when debug output goes somewhere (a capture, or where ATM_DEBUG_OUTPUT says): for traces
// whose text is costly to make.
bool DebugOutputActive();

// Collects every debug output written while it lives, whatever the environment says; for tests.
// Captures nest: the innermost one receives the text.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::string Text() const;
    void Clear();

private:
    DebugCapture* outer_;
    std::string text_;

    friend void WriteDebugOutput(std::string_view bytes);
};

void WriteDebugOutput(std::string_view bytes);

}  // namespace platform
