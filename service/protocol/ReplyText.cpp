/*
 * Small text helpers for replies, plus a writer and a reader of the session's fixed-size
 * last-error text.
 */
#include "protocol/ReplyText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "session/ATMUtility.h"

std::string Int64ToString(std::int64_t value) {
    return std::to_string(value);
}

std::string GetLastErrorText(const CATMUtility& state) {
    const auto& text = state.LastErrorText;
    // Bounded by the array size, so a text that fills it without a zero byte is not overrun.
    return std::string(text.data(), strnlen(text.data(), text.size()));
}

void FormatLastError(CATMUtility& state, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(state.LastErrorText.data(), state.LastErrorText.size(), format, args);
    va_end(args);
}

void RemoveSpaces(std::string& text) {
    std::erase(text, ' ');
}
