#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/SecretText.h"
#include "session/IfdContext.h"
#include "toolkit/InputStep.h"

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

// The box of a PIN the dialog refuses and lets type again (Missing, TooShort, Wrong), else null.
const char16_t* Refusal(Outcome outcome);

// The PIN is asked for in the dialog unless the reader takes it ("2").
bool AsksForPin(std::string_view readerType);

// Only result 0 with 9000 accepts. 6608 is a wrong PIN; 6620 and every other outcome end the
// dialog with its code: the reader's error, else the status word, and 8900 for an answer too
// short to hold one. The card is left as the verification leaves it, except that an accepted
// PIN disconnects it when the policy says so.
Verdict Check(std::string_view readerType, IfdContext& ifd, std::string_view digits,
              AfterAccept after);

// The dialog's side of a verdict: whether the form keeps its PIN when the reader takes it, the
// box of a refusal (false when the dialog ended meanwhile), the PIN field emptied for another try,
// and the dialog ended with a code.
struct VerdictHandling {
    bool keepPinWhenNotAsked = false;
    std::function<bool(const char16_t* refusal)> warn;
    std::function<void()> clearPin;
    std::function<void(std::int32_t result)> end;
};

// Acts on the verdict on the typed digits: an accepted PIN goes to the form's PIN; a refusal is
// shown and, unless no digit was typed, the field emptied; an ending ends the dialog.
InputStep Follow(const Verdict& verdict, std::string_view digits, SecretString& formPin,
                 const VerdictHandling& handling);

}  // namespace pin_step
