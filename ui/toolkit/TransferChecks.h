#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/CString.h"
#include "base/SecretText.h"

// The checks of a transfer input that need no window: account rules, amount limits and the
// verification code.

// How a transferee account is judged at confirmation.
enum class AccountRule {
    Exact14Halves,   // exactly 14 digits; check digits over digits 1-7 and over 8-14
    AtLeast8Whole,   // at least 8 digits; one check digit over all of them
    UpTo16,          // 1 to 16 digits, no check digit
    Passbook14To16,  // 14 to 16 digits; one or two leading zeros of 15 or 16 cut; check digits
                     // over digits 1-7 and over the rest
    Giro15,          // exactly 15 digits: "7000010" and a giro number ending in its check digit
};

// The keypad's refusal of one account digit more than the limit.
CString AccountLimitRefusal(int digits);
// The message for an account without digits.
const char16_t* AccountMissingRefusal(AccountRule rule);

// The message for an account of that many digits (at least one), or null when its length passes.
const char16_t* AccountLengthRefusal(AccountRule rule, std::size_t digits);
// Whether the check digits of an account whose length passed are right.
bool AccountCheckDigitsPass(AccountRule rule, const CString& digits);
// The account as stored, once its length passed: the zeros the rule cuts removed.
SecretString NormalisedAccount(AccountRule rule, std::string_view digits);
// The message for a normalised account whose content is refused (its prefix or its check
// digits), or null when it passes; the refusal also clears the PIN.
const char16_t* AccountContentRefusal(AccountRule rule, const CString& digits);

// How a limit text is read.
enum class LimitPolicy {
    AboveZero,       // only a limit above 0 applies; 0, "", "null" or "-5" mean no limit
    ZeroMeans30000,  // 0 stands for 30000; any other value applies, a negative one refuses all
    NoDefault,       // the value applies as it is
};

// The leading integer of a text as atoi reads it (blanks, a sign, digits), in 64 bits; values
// beyond the range saturate.
std::int64_t LeadingInteger(std::string_view text);
// The limit that applies, or none.
std::optional<std::int64_t> AmountLimit(std::string_view limitText, LimitPolicy policy);
// "轉帳金額不可超過 %05d, 請重新輸入" with the limit.
CString LimitRefusal(std::int64_t limit);

// The message for a typed verification code, or null when it is the code shown.
const char16_t* VerifyCodeRefusal(const CString& typed, const CString& shown);
