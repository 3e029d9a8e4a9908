#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cardsim {

using Bytes = std::vector<std::uint8_t>;

// Faults a card can be made to show.
struct CardFaults {
    std::uint16_t refuseWrite = 0;   // status word refusing every write with SNUM and TAC (0: none)
    std::uint8_t shortAnswerTo = 0;  // instruction byte answered with one byte only (0: none)
    bool malformedWriteAnswer = false;  // a write answer whose TAC length exceeds its data
    std::uint8_t shortRecord = 0;  // record of 1001 answered 9000 with 2 bytes of content (0: none)
};

// What a card holds when it is issued.
struct CardProfile {
    std::string name;
    std::string issuerId;                     // 8 characters; the first 3 are the bank code
    Bytes issuerInfo;                         // 30 bytes
    std::vector<std::string> accounts;        // records 3 to 10 of 1001, 16 characters each
    bool hasAgreedFile = false;               // whether file 1002 exists
    std::vector<std::string> agreedAccounts;  // records 1 to 8 of 1002, 24 characters each
    std::string pin;                          // the PIN digits
    int pinTries = 3;                         // wrong PINs in a row that block the card
    bool writeNeedsPin = false;               // the write with SNUM and TAC needs a verified PIN
    std::uint32_t firstSerial = 1;            // SNUM of the first write
    Bytes tacKey;                             // the card's own key for the TAC
    std::size_t tacLength = 8;                // TAC bytes, at most 255
    CardFaults faults;
};

// A postal card: issuer 700, a passbook and a giro account, no file 1002. PIN "123456".
CardProfile PostalCard();
// Another bank's card (812) with two accounts and agreed accounts in file 1002. PIN "246810".
CardProfile BankCard();

// The profiles by name: "postal", "bank".
std::optional<CardProfile> ProfileNamed(std::string_view name);
std::vector<std::string> ProfileNames();

// Applies a fault by name: "refuse-write" (6985), "short-answer=<instruction hex>" (e.g. B2),
// "short-record=<record of 1001, 1 to 10>", "malformed-write". False for a name it does not know.
bool ApplyFault(CardProfile& profile, std::string_view fault);

}  // namespace cardsim
