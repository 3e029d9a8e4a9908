#pragma once

#include <cstdint>
#include <string>

class CATMUtility;

// Decimal text of a signed value, with a minus sign for negative values.
std::string Int64ToString(std::int64_t value);

// The session's last-error text up to its first zero byte.
std::string GetLastErrorText(const CATMUtility& state);

// Formats into the session's last-error text: at most 2,047 characters and a terminating zero.
void FormatLastError(CATMUtility& state, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Removes every blank (0x20) from the text.
void RemoveSpaces(std::string& text);
