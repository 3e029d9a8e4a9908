/*
 * Judges accounts, amount limits and typed verification codes without a window. An account passes
 * AccountLengthRefusal, then NormalisedAccount, then AccountContentRefusal; this order matters
 * because the later functions split the digits at fixed places and rely on the length. Null from a
 * check means that the input passes.
 */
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
        case AccountRule::UpTo16:
            return digits <= 16 ? nullptr : transfer_text::kAccountNot16;
        case AccountRule::Passbook14To16:
            return digits >= 14 && digits <= 16 ? nullptr : transfer_text::kAccountNot14;
        case AccountRule::Giro15:
            return digits == 15 ? nullptr : transfer_text::kGiroAccountNot15;
    }
    return nullptr;
}

const char16_t* AccountMissingRefusal(AccountRule rule) {
    return rule == AccountRule::Giro15 ? transfer_text::kGiroAccountMissing
                                       : transfer_text::kAccountMissing;
}

SecretString NormalisedAccount(AccountRule rule, std::string_view digits) {
    if (rule != AccountRule::Passbook14To16) {
        return digits;
    }
    // Sixteen digits may lose two zeros and fifteen one, which leaves 14. The cut is all or
    // nothing: a 16-digit account that starts with "01" keeps all its digits.
    const std::size_t zeros = digits.size() == 15 ? 1 : digits.size() == 16 ? 2 : 0;
    if (zeros > 0 && digits.substr(0, zeros).find_first_not_of('0') == std::string_view::npos) {
        digits.remove_prefix(zeros);
    }
    return digits;
}

const char16_t* AccountContentRefusal(AccountRule rule, const CString& digits) {
    switch (rule) {
        case AccountRule::UpTo16:
            return nullptr;
        case AccountRule::Giro15:
            if (digits.Left(7) != u"7000010") {
                return transfer_text::kGiroAccountInvalid;
            }
            // After the 7 digits of the prefix, the remaining 8 are checked as a number of their
            // own.
            return CheckAccountDigit(digits.Mid(7)) == 1 ? nullptr : transfer_text::kAccountInvalid;
        case AccountRule::Passbook14To16:
            // The second part has 7 digits for an account of 14, and 8 or 9 when NormalisedAccount
            // found no zeros to cut.
            return CheckAccountDigit(digits.Left(7)) == 1 && CheckAccountDigit(digits.Mid(7)) == 1
                       ? nullptr
                       : transfer_text::kAccountInvalid;
        case AccountRule::Exact14Halves:
        case AccountRule::AtLeast8Whole:
            return AccountCheckDigitsPass(rule, digits) ? nullptr : transfer_text::kAccountInvalid;
    }
    return nullptr;
}

CString AccountLimitRefusal(int digits) {
    CString text;
    text.Format("轉入帳號長度不得大於%d位", digits);
    return text;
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
        // Tested before multiplying, so the value cannot overflow. With 922337203685477580 read so
        // far, a digit 7 gives exactly the maximum, while a digit 8 lowers the bound to
        // 922337203685477579 and the result saturates.
        if (value > (kMax - digit) / 10) {
            return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
        }
        value = value * 10 + digit;
    }
    // A text without leading digits, such as "" or "null", ends here as 0.
    return negative ? -value : value;
}

std::optional<std::int64_t> AmountLimit(std::string_view limitText, LimitPolicy policy) {
    const std::int64_t value = LeadingInteger(limitText);
    switch (policy) {
        case LimitPolicy::AboveZero:
            // No limit and a limit of 0 are different answers: the caller skips the comparison
            // when this is empty.
            return value > 0 ? std::optional(value) : std::nullopt;
        case LimitPolicy::ZeroMeans30000:
            // "", "null" and "0" are all read as 0 and become 30000; "-5" stays -5, which each
            // positive amount exceeds.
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
    // An empty shown code never matches, so an empty input cannot pass when no code was drawn.
    if (typed == shown && !shown.IsEmpty()) {
        return nullptr;
    }
    return typed.IsEmpty() ? transfer_text::kVerifyCodeMissing : transfer_text::kVerifyCodeWrong;
}
