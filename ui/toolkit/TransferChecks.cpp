#include "toolkit/TransferChecks.h"

#include <cctype>
#include <limits>

#include "session/TextHelpers.h"
#include "toolkit/TransferMessages.h"

const char16_t* AccountLengthRefusal(AccountRule rule, std::size_t digits) {
    switch (rule) {
        case AccountRule::Exact14Halves:
            return digits == 14 ? nullptr : transfer_text::kAccountNot14;
        case AccountRule::AtLeast8Whole:
            return digits >= 8 ? nullptr : transfer_text::kAccountUnder8;
    }
    return nullptr;
}

bool AccountCheckDigitsPass(AccountRule rule, const CString& digits) {
    if (digits.IsEmpty()) {
        return false;
    }
    if (rule == AccountRule::Exact14Halves) {
        return CheckAccountDigit(digits.Left(7)) == 1 && CheckAccountDigit(digits.Mid(7)) == 1;
    }
    return CheckAccountDigit(digits) == 1;
}

std::int64_t LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (value > (kMax - digit) / 10) {
            return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::optional<std::int64_t> AmountLimit(std::string_view limitText, LimitPolicy policy) {
    const std::int64_t value = LeadingInteger(limitText);
    switch (policy) {
        case LimitPolicy::AboveZero:
            return value > 0 ? std::optional(value) : std::nullopt;
        case LimitPolicy::ZeroMeans30000:
            return value == 0 ? 30000 : value;
        case LimitPolicy::NoDefault:
            return value;
    }
    return std::nullopt;
}

CString LimitRefusal(std::int64_t limit) {
    CString text;
    text.Format(transfer_text::kAmountOverLimit, static_cast<long long>(limit));
    return text;
}

const char16_t* VerifyCodeRefusal(const CString& typed, const CString& shown) {
    if (typed == shown && !shown.IsEmpty()) {
        return nullptr;
    }
    return typed.IsEmpty() ? transfer_text::kVerifyCodeMissing : transfer_text::kVerifyCodeWrong;
}
