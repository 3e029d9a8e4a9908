#pragma once

#include <string_view>

// The rules a card-less withdrawal password must not match. Only the whole password counts.
namespace password_rules {

// Every character equals the first; an empty text counts as all the same.
bool IsAllSameDigit(std::string_view digits);
// Decimal digits, each one more than the one before; 0 after 9 counts as one more.
bool IsAscendingRun(std::string_view digits);
// Decimal digits, each one less than the one before; 9 after 0 counts as one less.
bool IsDescendingRun(std::string_view digits);

}  // namespace password_rules
