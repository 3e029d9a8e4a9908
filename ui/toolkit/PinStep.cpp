/*
 * Handles a typed PIN in two halves. Check looks at the digits, asks the card only when enough are
 * typed and returns a Verdict without showing anything. Follow turns that verdict into calls on
 * the dialog and an InputStep without touching the card.
 */
#include "toolkit/PinStep.h"

#include "reader/IfdReader.h"
#include "session/ResultCodes.h"
#include "toolkit/TransferMessages.h"

namespace pin_step {

const char16_t* Refusal(Outcome outcome) {
    switch (outcome) {
        case Outcome::Missing:
            return transfer_text::kPinMissing;
        case Outcome::TooShort:
            return transfer_text::kPinTooShort;
        case Outcome::Wrong:
            return transfer_text::kPinWrong;
        // Follow asks only for the three refusals, so its warn callback is not handed this null.
        default:
            return nullptr;
    }
}

bool AsksForPin(std::string_view readerType) {
    return readerType != "2";
}

Verdict Check(std::string_view readerType, IfdContext& ifd, std::string_view digits,
              AfterAccept after) {
    if (!AsksForPin(readerType)) {
        return {Outcome::NotAsked};
    }
    if (digits.empty()) {
        return {Outcome::Missing};
    }
    // Five digits stop here and never reach the card; six are sent to it.
    if (digits.size() < static_cast<std::size_t>(kMinDigits)) {
        return {Outcome::TooShort};
    }
    std::uint32_t sw = 0;
    const std::int32_t result = IFD_VerifyPIN(ifd, digits, sw);
    // The call's own error comes first; sw is judged only when the result is 0.
    if (result != 0) {
        return {Outcome::Ends, result};
    }
    if (sw == kAccepted) {
        if (after == AfterAccept::Disconnect) {
            IFD_DisConnectCard(ifd);
        }
        return {Outcome::Accepted};
    }
    if (sw == kWrongPin) {
        return {Outcome::Wrong};
    }
    return {Outcome::Ends, rc::CardStatusResult(sw)};
}

InputStep Follow(const Verdict& verdict, std::string_view digits, SecretString& formPin,
                 const VerdictHandling& handling) {
    switch (verdict.outcome) {
        case Outcome::NotAsked:
            if (!handling.keepPinWhenNotAsked) {
                formPin.clear();
            }
            return InputStep::Next;
        case Outcome::Missing:
        case Outcome::TooShort:
        case Outcome::Wrong:
            // False means the dialog has ended while the box was open, so its PIN field is no
            // longer touched.
            if (!handling.warn(Refusal(verdict.outcome))) {
                return InputStep::Ended;
            }
            if (verdict.outcome != Outcome::Missing) {  // nothing to clear when missing
                handling.clearPin();
            }
            return InputStep::Stay;
        case Outcome::Accepted:
            // The only place where typed digits reach the form's PIN.
            formPin = digits;
            return InputStep::Next;
        case Outcome::Ends:
            handling.end(verdict.result);
            return InputStep::Ended;
    }
    return InputStep::Stay;
}

}  // namespace pin_step
