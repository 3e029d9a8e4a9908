#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cardsim/CardProfile.h"

namespace cardsim {

// What happened to a card: power and reset events, and each command with its answer.
struct CardEvent {
    enum class Kind { PowerOn, PowerOff, Reset, Command };
    Kind kind;
    Bytes command;
    Bytes answer;
};

// A financial IC card: the application A000000172950001 with files 1001 (issuer data and
// accounts), 1002 (agreed accounts, on bank cards) and 00C2 (the PIN record); SELECT, READ
// RECORD, VERIFY with a retry counter, the PIN record write, and the write of a transaction
// record answered with the card's serial number and TAC.
//
// The TAC is the first tacLength bytes of HMAC-SHA1 under the card's key over the 8 SNUM
// characters followed by the record. The answer to a write is: one byte 00, SNUM as 8 decimal
// characters, the TAC length as two hexadecimal digits of a byte each (high, low), the TAC.
class FinancialCard {
public:
    explicit FinancialCard(CardProfile profile);

    // 3B 81 80 01 80 80: T=1 is the card's protocol.
    static const Bytes& Atr();

    void PowerOn();
    void PowerOff();
    void Reset();

    // Answers a command APDU; the answer ends with the status word, unless a fault cuts it.
    Bytes Process(std::span<const std::uint8_t> command);

    const CardProfile& Profile() const { return profile_; }
    std::uint32_t NextSerial() const { return nextSerial_; }
    int TriesLeft() const { return triesLeft_; }
    bool Blocked() const { return triesLeft_ == 0; }
    const std::vector<CardEvent>& Events() const { return events_; }
    void ClearEvents() { events_.clear(); }
    // The commands the card received, in order.
    std::vector<Bytes> Commands() const;

    // The TAC the card computes for a record written under a serial number.
    Bytes ComputeTac(std::uint32_t serial, std::span<const std::uint8_t> record) const;
    static std::string SerialText(std::uint32_t serial);

private:
    Bytes Answer(std::span<const std::uint8_t> command);
    Bytes Select(std::span<const std::uint8_t> command);
    Bytes ReadRecord(std::uint8_t record) const;
    Bytes Verify(std::span<const std::uint8_t> command);
    Bytes WritePinRecord(std::span<const std::uint8_t> command);
    Bytes WriteWithSerial(std::span<const std::uint8_t> command);
    std::optional<Bytes> RecordContent(std::uint16_t file, std::uint8_t record) const;
    void ClearSession();

    CardProfile profile_;
    Bytes pinBlock_;
    int triesLeft_;
    std::uint32_t nextSerial_;
    bool applicationSelected_ = false;
    std::optional<std::uint16_t> currentFile_;
    bool pinVerified_ = false;
    std::vector<CardEvent> events_;
};

// The PIN block a PIN text gives: the digits over sixteen "F", packed two a byte.
Bytes PinBlockOf(const std::string& pin);

}  // namespace cardsim
