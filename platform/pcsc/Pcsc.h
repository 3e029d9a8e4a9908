#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/CString.h"
#include "base/ScopedInstall.h"

// The smart-card resource manager as the reader layer sees it: the ten PC/SC calls with reader
// names in UTF-16 and every result as a signed 32-bit code (so "no smart card" is -2146435060).
namespace platform {

using PcscContext = std::intptr_t;  // 0: none
using PcscCard = std::intptr_t;     // 0: none
using PcscMemory = const void*;     // a list the resource manager allocated

namespace pcsc {

constexpr std::int32_t Code(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

inline constexpr std::uint32_t kScopeUser = 0;

inline constexpr std::uint32_t kShareExclusive = 1;
inline constexpr std::uint32_t kShareShared = 2;

inline constexpr std::uint32_t kProtocolT0 = 0x1;
inline constexpr std::uint32_t kProtocolT1 = 0x2;

// Dispositions of a disconnection and initialisations of a reconnection.
inline constexpr std::uint32_t kLeaveCard = 0;
inline constexpr std::uint32_t kResetCard = 1;
inline constexpr std::uint32_t kUnpowerCard = 2;
inline constexpr std::uint32_t kEjectCard = 3;

// Reader state bits of a status change.
inline constexpr std::uint32_t kStateUnaware = 0x0000;
inline constexpr std::uint32_t kStateChanged = 0x0002;
inline constexpr std::uint32_t kStateUnknown = 0x0004;
inline constexpr std::uint32_t kStateUnavailable = 0x0008;
inline constexpr std::uint32_t kStateEmpty = 0x0010;
inline constexpr std::uint32_t kStatePresent = 0x0020;
inline constexpr std::uint32_t kStateExclusive = 0x0080;
inline constexpr std::uint32_t kStateInUse = 0x0100;
inline constexpr std::uint32_t kStateMute = 0x0200;

inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kInternalError = Code(0x80100001);
inline constexpr std::int32_t kInvalidHandle = Code(0x80100003);
inline constexpr std::int32_t kInvalidParameter = Code(0x80100004);
inline constexpr std::int32_t kNoMemory = Code(0x80100006);
inline constexpr std::int32_t kInsufficientBuffer = Code(0x80100008);
inline constexpr std::int32_t kUnknownReader = Code(0x80100009);
inline constexpr std::int32_t kTimeout = Code(0x8010000A);
inline constexpr std::int32_t kSharingViolation = Code(0x8010000B);
inline constexpr std::int32_t kNoSmartcard = Code(0x8010000C);
inline constexpr std::int32_t kProtoMismatch = Code(0x8010000F);
inline constexpr std::int32_t kNotReady = Code(0x80100010);
inline constexpr std::int32_t kInvalidValue = Code(0x80100011);
inline constexpr std::int32_t kReaderUnavailable = Code(0x80100017);
inline constexpr std::int32_t kNoService = Code(0x8010001D);
inline constexpr std::int32_t kNoReadersAvailable = Code(0x8010002E);
inline constexpr std::int32_t kUnresponsiveCard = Code(0x80100066);
inline constexpr std::int32_t kRemovedCard = Code(0x80100069);

}  // namespace pcsc

// One reader of a status-change query.
struct PcscReaderState {
    CString reader;
    std::uint32_t currentState = pcsc::kStateUnaware;
    std::uint32_t eventState = 0;
};

class Pcsc {
public:
    virtual ~Pcsc() = default;

    virtual std::int32_t EstablishContext(std::uint32_t scope, PcscContext& context) = 0;
    virtual std::int32_t ReleaseContext(PcscContext context) = 0;

    // Lists every reader into names; the list the resource manager allocated for them is handed
    // back with FreeMemory. A context of 0 lists through a context of the call's own.
    virtual std::int32_t ListReaders(PcscContext context, std::vector<CString>& names,
                                     PcscMemory& memory) = 0;
    virtual std::int32_t FreeMemory(PcscContext context, PcscMemory memory) = 0;

    virtual std::int32_t Connect(PcscContext context, const CString& reader,
                                 std::uint32_t shareMode, std::uint32_t preferredProtocols,
                                 PcscCard& card, std::uint32_t& activeProtocol) = 0;
    virtual std::int32_t Reconnect(PcscCard card, std::uint32_t shareMode,
                                   std::uint32_t preferredProtocols, std::uint32_t initialization,
                                   std::uint32_t& activeProtocol) = 0;
    virtual std::int32_t Disconnect(PcscCard card, std::uint32_t disposition) = 0;

    // The reader name, state, protocol and answer to reset of a connected card. The answer to
    // reset goes into atr (its size is the room there is); atrLength is its length.
    virtual std::int32_t Status(PcscCard card, CString& readerName, std::uint32_t& state,
                                std::uint32_t& protocol, std::span<std::uint8_t> atr,
                                std::size_t& atrLength) = 0;

    virtual std::int32_t GetStatusChange(PcscContext context, std::uint32_t timeoutMs,
                                         std::span<PcscReaderState> readers) = 0;

    // Sends a command APDU with the protocol control information of the protocol and receives
    // the answer into response (its size is the room there is); responseLength is its length.
    virtual std::int32_t Transmit(PcscCard card, std::uint32_t protocol,
                                  std::span<const std::uint8_t> command,
                                  std::span<std::uint8_t> response,
                                  std::size_t& responseLength) = 0;
};

// The resource manager of the process: pcsc-lite unless a test installed another.
Pcsc& CurrentPcsc();

// Installs a resource manager (null: pcsc-lite) and returns the one it replaces.
Pcsc* ExchangePcsc(Pcsc* pcsc);

// Installs a resource manager for its lifetime; for tests.
using ScopedPcsc = ScopedInstall<Pcsc*, &ExchangePcsc>;

}  // namespace platform
