#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "cardsim/CardProfile.h"

namespace cardsim {

class FinancialCard;

// The card side of a vpcd reader: a TCP connection to the driver on 127.0.0.1. Connecting
// inserts the card, closing removes it. Every message is a 2-byte big-endian length and that many
// bytes; one byte is a control (00 power off, 01 power on, 02 reset, 04 the ATR is asked for),
// anything longer a command APDU that the card answers.
class VpcdLink {
public:
    explicit VpcdLink(std::uint16_t port) : port_(port) {}
    ~VpcdLink();
    VpcdLink(const VpcdLink&) = delete;
    VpcdLink& operator=(const VpcdLink&) = delete;

    // Connects, trying again until the driver listens or the time is up.
    bool Connect(std::chrono::milliseconds patience);
    void Close();
    bool Connected() const { return socket_ >= 0; }
    int Socket() const { return socket_; }

    // Reads one message and answers it through the card; false when the driver closed the link
    // (which is then closed here too).
    bool ServeOne(FinancialCard& card);

private:
    bool ReadExactly(std::uint8_t* into, std::size_t count);
    bool Send(const Bytes& message);

    std::uint16_t port_;
    int socket_ = -1;
};

}  // namespace cardsim
