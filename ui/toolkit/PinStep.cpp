#include "toolkit/PinStep.h"

#include "reader/IfdReader.h"
#include "session/ResultCodes.h"

namespace pin_step {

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
    if (digits.size() < static_cast<std::size_t>(kMinDigits)) {
        return {Outcome::TooShort};
    }
    std::uint32_t sw = 0;
    const std::int32_t result = IFD_VerifyPIN(ifd, digits, sw);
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

}  // namespace pin_step
