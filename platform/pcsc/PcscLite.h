/*
 * Declares the pcsc-lite implementation of the resource manager interface, which CurrentPcsc hands
 * out when no other is installed. It has no data members, so an instance remembers neither
 * contexts nor cards: the caller keeps each handle it receives and passes it to the matching
 * release or disconnect call. Results come back as 32-bit codes, and output references are written
 * only when the code is kSuccess.
 */
#pragma once

#include "pcsc/Pcsc.h"

namespace platform {

// The resource manager of the machine, reached through pcsc-lite.
class PcscLite final : public Pcsc {
public:
    std::int32_t EstablishContext(std::uint32_t scope, PcscContext& context) override;
    std::int32_t ReleaseContext(PcscContext context) override;
    // With a context of 0 the names are already copies and memory comes back null; otherwise the
    // list must go back through FreeMemory while the context still lives.
    std::int32_t ListReaders(PcscContext context, std::vector<CString>& names,
                             PcscMemory& memory) override;
    std::int32_t FreeMemory(PcscContext context, PcscMemory memory) override;
    std::int32_t Connect(PcscContext context, const CString& reader, std::uint32_t shareMode,
                         std::uint32_t preferredProtocols, PcscCard& card,
                         std::uint32_t& activeProtocol) override;
    std::int32_t Reconnect(PcscCard card, std::uint32_t shareMode, std::uint32_t preferredProtocols,
                           std::uint32_t initialization, std::uint32_t& activeProtocol) override;
    std::int32_t Disconnect(PcscCard card, std::uint32_t disposition) override;
    std::int32_t Status(PcscCard card, CString& readerName, std::uint32_t& state,
                        std::uint32_t& protocol, std::span<std::uint8_t> atr,
                        std::size_t& atrLength) override;
    std::int32_t GetStatusChange(PcscContext context, std::uint32_t timeoutMs,
                                 std::span<PcscReaderState> readers) override;
    std::int32_t Transmit(PcscCard card, std::uint32_t protocol,
                          std::span<const std::uint8_t> command, std::span<std::uint8_t> response,
                          std::size_t& responseLength) override;
};

}  // namespace platform
