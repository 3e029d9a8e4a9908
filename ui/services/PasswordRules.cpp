/*
 * Tests a whole password for one repeated digit or for an ascending or descending run. Both run
 * checks share IsRun and differ only in the sign of the step.
 */
#include "services/PasswordRules.h"

#include <algorithm>

namespace password_rules {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Each digit is the one before plus step, modulo 10.
bool IsRun(std::string_view digits, int step) {
    if (!std::all_of(digits.begin(), digits.end(), IsDigit)) {
        return false;
    }
    for (std::size_t i = 1; i < digits.size(); ++i) {
        const int before = digits[i - 1] - '0';
        // The added 10 keeps the left side of % from going negative: after 0 with step -1, (0 - 1
        // + 10) % 10 is 9.
        if (digits[i] - '0' != (before + step + 10) % 10) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsAllSameDigit(std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(),
                       [&digits](char c) { return c == digits.front(); });
}

bool IsAscendingRun(std::string_view digits) {
    return IsRun(digits, 1);
}

bool IsDescendingRun(std::string_view digits) {
    return IsRun(digits, -1);
}

}  // namespace password_rules
