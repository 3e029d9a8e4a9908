/*
 * Runs the card's end of a vpcd link as a blocking TCP client on the loopback address. ServeOne
 * takes one length-prefixed message, hands it to the FinancialCard and sends the reply, if one is
 * due, in the same framing. The methods share socket_, where -1 means no link. A failed read or
 * write inside ServeOne ends in Close, so a half-read frame is never resumed.
 */
#include "cardsim/VpcdLink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "cardsim/FinancialCard.h"

namespace cardsim {
namespace {

constexpr std::uint8_t kPowerOff = 0x00;
constexpr std::uint8_t kPowerOn = 0x01;
constexpr std::uint8_t kReset = 0x02;
constexpr std::uint8_t kGetAtr = 0x04;

int ConnectOnce(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // Sends short answers at once instead of letting TCP hold them back to merge with later data.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

}  // namespace

VpcdLink::~VpcdLink() {
    Close();
}

// The deadline is tested after an attempt, so even a patience of zero tries once. With 120 ms and
// instant refusals the tries fall near 0, 50, 100 and 150 ms; the last one is past the deadline
// and ends the loop.
bool VpcdLink::Connect(std::chrono::milliseconds patience) {
    Close();
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        socket_ = ConnectOnce(port_);
        if (socket_ >= 0 || std::chrono::steady_clock::now() >= deadline) {
            return socket_ >= 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void VpcdLink::Close() {
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

// TCP may deliver a message in pieces, so this loops until count is used up. A result of 0 means
// the peer closed the link. A count of 0 succeeds without reading.
bool VpcdLink::ReadExactly(std::uint8_t* into, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::recv(socket_, into, count, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        into += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool VpcdLink::Send(const Bytes& message) {
    // The length goes out high byte first: 258 bytes give 01 02.
    Bytes frame{static_cast<std::uint8_t>(message.size() >> 8),
                static_cast<std::uint8_t>(message.size() & 0xFF)};
    frame.insert(frame.end(), message.begin(), message.end());
    std::size_t sent = 0;
    while (sent < frame.size()) {
        // MSG_NOSIGNAL turns a write to a closed link into an error return instead of a SIGPIPE.
        const ssize_t put = ::send(socket_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(put);
    }
    return true;
}

bool VpcdLink::ServeOne(FinancialCard& card) {
    std::uint8_t header[2];
    if (!ReadExactly(header, sizeof header)) {
        Close();
        return false;
    }
    Bytes message(static_cast<std::size_t>(header[0] << 8 | header[1]));
    if (!ReadExactly(message.data(), message.size())) {
        Close();
        return false;
    }
    bool ok = true;
    // Length alone tells a control from an APDU. Of the controls only the ATR request gets a
    // reply; an unknown one is dropped and the link stays up. An empty message matches neither
    // branch and counts as served.
    if (message.size() == 1) {
        switch (message[0]) {
            case kPowerOff:
                card.PowerOff();
                break;
            case kPowerOn:
                card.PowerOn();
                break;
            case kReset:
                card.Reset();
                break;
            case kGetAtr:
                ok = Send(FinancialCard::Atr());
                break;
            default:
                break;
        }
    } else if (!message.empty()) {
        ok = Send(card.Process(message));
    }
    if (!ok) {
        Close();
    }
    return ok;
}

}  // namespace cardsim
