#pragma once

#include <cstdint>

// Result codes of commands, flows, dialogs and card calls; 0 is success. Card status words and
// PC/SC error codes pass through unchanged beside these.
namespace rc {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kIncorrectParameters = 1;
inline constexpr std::int32_t kCardInOutFailed = -1;
inline constexpr std::int32_t kCardPromptNoMemory = 98;
inline constexpr std::int32_t kException = 99;
inline constexpr std::int32_t kSelectApplicationFailed = 7900;
inline constexpr std::int32_t kBillNumberMissing = 8600;
inline constexpr std::int32_t kTransactionNotSupported = 8700;
inline constexpr std::int32_t kAccountListUnreadable = 8800;
inline constexpr std::int32_t kMalformedCardAnswer = 8900;
inline constexpr std::int32_t kCancelled = 8990;
inline constexpr std::int32_t kOtherActivity = 9001;
inline constexpr std::int32_t kActivityExpired = 9002;
inline constexpr std::int32_t kChallengeNotDecrypted = 9810;
inline constexpr std::int32_t kIvNotDecrypted = 9815;
inline constexpr std::int32_t kDecryptException = 9830;
inline constexpr std::int32_t kDecryptFailure = 9899;
inline constexpr std::int32_t kOtherCard = 9940;
inline constexpr std::int32_t kCountdownExpired = 9950;
inline constexpr std::int32_t kDialogCancelled = 2;

// The result that answers a card's status word: 0 for 9000, 8900 when no usable status word or
// record came (status word 0), else the status word itself.
constexpr std::int32_t CardStatusResult(std::uint32_t sw) {
    constexpr std::uint32_t kCardOk = 0x9000;
    if (sw == kCardOk) {
        return kOk;
    }
    return sw == 0 ? kMalformedCardAnswer : static_cast<std::int32_t>(sw);
}
}  // namespace rc
