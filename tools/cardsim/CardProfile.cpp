#include "cardsim/CardProfile.h"

#include <charconv>

namespace cardsim {
namespace {

Bytes Sequence(std::uint8_t first, std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// Bytes from hexadecimal digits (at least one byte); none for anything else.
std::optional<Bytes> HexValue(std::string_view hex) {
    if (hex.empty() || hex.size() % 2 != 0) {
        return std::nullopt;
    }
    Bytes bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const char* first = hex.data() + i;
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        if (error != std::errc() || end != first + 2) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

std::optional<unsigned> NumberValue(std::string_view text, int base, unsigned most) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > most) {
        return std::nullopt;
    }
    return value;
}

// The value of a fault "name=value"; none when the fault has another name.
std::optional<std::string_view> ValueOf(std::string_view fault, std::string_view name) {
    if (fault.size() <= name.size() || !fault.starts_with(name) || fault[name.size()] != '=') {
        return std::nullopt;
    }
    return fault.substr(name.size() + 1);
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
    card.agreedAccounts = {"700000120000012345678908",  // bank, branch, account
                           "812003450000555566667777"};
    card.pin = "246810";
    card.firstSerial = 5001;
    card.tacKey = Sequence(0xC0, 16);
    return card;
}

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

bool ApplyFault(CardProfile& profile, std::string_view fault) {
    CardFaults& faults = profile.faults;
    if (fault == "refuse-write") {
        faults.refuseWrite = 0x6985;
        return true;
    }
    if (fault == "malformed-write") {
        faults.malformedWriteAnswer = true;
        return true;
    }
    if (const auto value = ValueOf(fault, "refuse-write")) {
        const auto sw = NumberValue(*value, 16, 0xFFFF);
        if (!sw || *sw == 0) {
            return false;
        }
        faults.refuseWrite = static_cast<std::uint16_t>(*sw);
        return true;
    }
    if (const auto value = ValueOf(fault, "short-answer")) {
        const auto instruction = NumberValue(*value, 16, 0xFF);
        if (!instruction || *instruction == 0) {
            return false;
        }
        faults.shortAnswerTo = static_cast<std::uint8_t>(*instruction);
        return true;
    }
    if (const auto value = ValueOf(fault, "tac-length")) {
        const auto length = NumberValue(*value, 10, 255);
        profile.tacLength = length.value_or(profile.tacLength);
        return length.has_value();
    }
    if (const auto value = ValueOf(fault, "answer")) {
        const std::size_t colon = value->find(':');
        const auto prefix = HexValue(value->substr(0, colon));
        const auto answer =
            colon == std::string_view::npos ? std::nullopt : HexValue(value->substr(colon + 1));
        if (!prefix || !answer) {
            return false;
        }
        faults.answers.push_back({*prefix, *answer});
        return true;
    }
    if (const auto value = ValueOf(fault, "pull-on")) {
        const auto prefix = HexValue(*value);
        faults.pullOn = prefix ? prefix : faults.pullOn;
        return prefix.has_value();
    }
    if (const auto value = ValueOf(fault, "pull-after")) {
        const auto prefix = HexValue(*value);
        faults.pullAfter = prefix ? prefix : faults.pullAfter;
        return prefix.has_value();
    }
    return false;
}

}  // namespace cardsim
