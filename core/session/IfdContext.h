#pragma once

#include <array>
#include <cstdint>

#include "base/CString.h"
#include "pcsc/Pcsc.h"

// The single PC/SC session of the service. Destroying it closes the session as IFD_Close does.
struct IfdContext {
    static constexpr std::size_t kReceiveSize = 10240;
    static constexpr int kReaderNameLength = 199;  // characters, without the terminating zero

    IfdContext() = default;
    ~IfdContext();
    IfdContext(const IfdContext&) = delete;
    IfdContext& operator=(const IfdContext&) = delete;

    std::array<std::uint8_t, kReceiveSize> recvBuffer{};
    std::uint32_t recvLength = 0;
    std::int32_t lastResult = 0;
    platform::PcscContext context = 0;
    platform::PcscCard card = 0;  // kept after a disconnection
    std::uint32_t readerState = 0;
    std::uint32_t activeProtocol = 0;
    std::uint32_t atrLength = 0;
    std::array<std::uint8_t, 80> atr{};
    CString readerName;  // the reader to connect to; set by the first call given a name
    std::uint32_t lastSW = 0;
};

// How a card is left when it is disconnected.
enum class CardDisposition : std::uint32_t {
    Leave = platform::pcsc::kLeaveCard,
    Reset = platform::pcsc::kResetCard,
    Unpower = platform::pcsc::kUnpowerCard,
    Eject = platform::pcsc::kEjectCard,
};

// Closing steps of the session; each stores the platform's result in lastResult.
// Traces "Call IFD_DisConnectCard\n" and disconnects the card when a handle is held; the handle
// stays. Returns the disconnection's result, or 0 when no handle is held.
std::int32_t IFD_DisConnectCard(IfdContext& ifd,
                                CardDisposition disposition = CardDisposition::Reset);
// Traces "Call IFD_DisConnectReader\n", releases the context and sets it to 0.
std::int32_t IFD_DisConnectReader(IfdContext& ifd);
// Both: the card disconnected with a reset, then the context released. Returns the release result.
std::int32_t IFD_Close(IfdContext& ifd);
