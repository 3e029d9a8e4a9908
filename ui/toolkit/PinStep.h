#pragma once

#include <cstdint>
#include <string_view>

#include "session/IfdContext.h"

// The check of a PIN typed on the keypad, before a transfer input is accepted.
namespace pin_step {

inline constexpr int kMinDigits = 6;
inline constexpr int kMaxDigits = 12;
inline constexpr std::int32_t kBlockedCard = 0x6620;
inline constexpr std::uint32_t kAccepted = 0x9000;
inline constexpr std::uint32_t kWrongPin = 0x6608;

// What the card does after it accepted the PIN.
enum class AfterAccept { Disconnect, KeepCard };

enum class Outcome {
    NotAsked,  // the PIN is entered on the reader: nothing to check
    Missing,   // no digit typed
    TooShort,  // fewer than kMinDigits
    Wrong,     // the card refused it; it may be typed again
    Accepted,
    Ends,  // the dialog ends with `result`
};

struct Verdict {
    Outcome outcome;
    std::int32_t result = 0;
};

// The PIN is asked for in the dialog unless the reader takes it ("2").
bool AsksForPin(std::string_view readerType);

// Only result 0 with 9000 accepts. 6608 is a wrong PIN; 6620 and every other outcome end the
// dialog with its code: the reader's error, else the status word, and 8900 for an answer too
// short to hold one. The card is left as the verification leaves it, except that an accepted
// PIN disconnects it when the policy says so.
Verdict Check(std::string_view readerType, IfdContext& ifd, std::string_view digits,
              AfterAccept after);

}  // namespace pin_step
