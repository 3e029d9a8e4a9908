/*
 * Builds the two ready-made cards of the simulator and switches on faults in them by name. A
 * caller fetches a profile by value, may apply several faults to its copy, and then hands it to a
 * card.
 */
#include "cardsim/CardProfile.h"

#include <charconv>
#include <optional>

namespace cardsim {
namespace {

// Makes recognisable filler bytes: Sequence(0x11, 30) runs from 0x11 to 0x2E. The cast wraps a
// value past 0xFF round to 0.
Bytes Sequence(std::uint8_t first, std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// The number after prefix in base, within 1 and most.
std::optional<unsigned> FaultNumber(std::string_view fault, std::string_view prefix, int base,
                                    unsigned most) {
    const std::string_view digits = fault.substr(prefix.size());
    unsigned value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size() || value == 0 ||
        value > most) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

CardProfile PostalCard() {
    CardProfile card;
    card.name = "postal";
    card.issuerId = "70000010";
    card.issuerInfo = Sequence(0x11, 30);
    card.accounts = {"0000012345678908",   // passbook account (14 digits)
                     "0000000012345678"};  // giro account (8 digits)
    card.pin = "123456";
    card.firstSerial = 1001;
    card.tacKey = Sequence(0xA0, 16);
    return card;
}

CardProfile BankCard() {
    CardProfile card;
    card.name = "bank";
    card.issuerId = "81200123";
    card.issuerInfo = Sequence(0x41, 30);
    card.accounts = {"0000123456789012", "0000987654321098"};
    card.hasAgreedFile = true;
    // The last 16 characters are the postal card's passbook account.
    card.agreedAccounts = {"700000120000012345678908",  // bank, branch, account
                           "812003450000555566667777"};
    card.pin = "246810";
    card.firstSerial = 5001;
    card.tacKey = Sequence(0xC0, 16);
    return card;
}

// Names match exactly, in lower case. A new profile has to be added here and in ProfileNames.
std::optional<CardProfile> ProfileNamed(std::string_view name) {
    if (name == "postal") {
        return PostalCard();
    }
    if (name == "bank") {
        return BankCard();
    }
    return std::nullopt;
}

std::vector<std::string> ProfileNames() {
    return {"postal", "bank"};
}

// Each fault sets a field of its own, so repeated calls add up, and the same fault given twice
// keeps the later value. When the result is false the profile is unchanged.
bool ApplyFault(CardProfile& profile, std::string_view fault) {
    constexpr std::string_view kShortAnswer = "short-answer=";
    constexpr std::string_view kShortRecord = "short-record=";
    if (fault == "refuse-write") {
        profile.faults.refuseWrite = 0x6985;
        return true;
    }
    if (fault == "malformed-write") {
        profile.faults.malformedWriteAnswer = true;
        return true;
    }
    if (fault.starts_with(kShortAnswer)) {
        // At most 0xFF, so the number fits the single byte it is stored in; the record number
        // below is decimal and ends at 10, the last record of the file.
        const auto instruction = FaultNumber(fault, kShortAnswer, 16, 0xFF);
        if (instruction) {
            profile.faults.shortAnswerTo = static_cast<std::uint8_t>(*instruction);
        }
        return instruction.has_value();
    }
    if (fault.starts_with(kShortRecord)) {
        const auto record = FaultNumber(fault, kShortRecord, 10, 10);
        if (record) {
            profile.faults.shortRecord = static_cast<std::uint8_t>(*record);
        }
        return record.has_value();
    }
    return false;
}

}  // namespace cardsim
