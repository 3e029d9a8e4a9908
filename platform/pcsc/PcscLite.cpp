/*
 * Carries the resource manager calls over to pcsc-lite, translating types on the way: handles are
 * cast, UTF-16 reader names become UTF-8 and back, and 64-bit results shrink to the signed 32-bit
 * codes callers compare with. Each call works on local variables of the library's own types and
 * copies them to the caller's references only on success, so a failed call leaves the caller's
 * values as they were. No state is kept between calls; contexts, cards and reader lists belong to
 * the caller until given back.
 */
#include "pcsc/PcscLite.h"

#include <winscard.h>

#include <array>
#include <string>

#include "base/CodePage.h"

namespace platform {
namespace {

// These constants are handed to the library without translation, and result codes come back the
// same way, so a value that differed from the library's would change a call's meaning unnoticed.
// The build stops instead.
static_assert(pcsc::kScopeUser == SCARD_SCOPE_USER);
static_assert(pcsc::kShareExclusive == SCARD_SHARE_EXCLUSIVE);
static_assert(pcsc::kShareShared == SCARD_SHARE_SHARED);
static_assert(pcsc::kProtocolT0 == SCARD_PROTOCOL_T0);
static_assert(pcsc::kProtocolT1 == SCARD_PROTOCOL_T1);
static_assert(pcsc::kLeaveCard == SCARD_LEAVE_CARD);
static_assert(pcsc::kResetCard == SCARD_RESET_CARD);
static_assert(pcsc::kUnpowerCard == SCARD_UNPOWER_CARD);
static_assert(pcsc::kEjectCard == SCARD_EJECT_CARD);
static_assert(pcsc::kStateEmpty == SCARD_STATE_EMPTY);
static_assert(pcsc::kStatePresent == SCARD_STATE_PRESENT);
static_assert(pcsc::kNoSmartcard == static_cast<std::int32_t>(SCARD_E_NO_SMARTCARD));
static_assert(pcsc::kSharingViolation == static_cast<std::int32_t>(SCARD_E_SHARING_VIOLATION));

// pcsc-lite's LONG is 64 bits wide here; its codes are 32-bit values.
std::int32_t Narrow(LONG result) {
    // The step through an unsigned 32-bit value drops the upper half first. The code 0x8010000C,
    // held as the positive 2148532236 in 64 bits, comes out as -2146435060, which equals
    // kNoSmartcard.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
}

SCARDCONTEXT ToContext(PcscContext context) {
    return static_cast<SCARDCONTEXT>(context);
}

SCARDHANDLE ToCard(PcscCard card) {
    return static_cast<SCARDHANDLE>(card);
}

std::string ToUtf8(const CString& text) {
    return Utf16ToUtf8(text.Str());
}

// Names of a multi-string list: each ended by a zero, the list by an empty one.
std::vector<CString> SplitMultiString(const char* list, DWORD length) {
    std::vector<CString> names;
    // The view takes the given length, since the list contains zeros of its own. For "A", zero,
    // "B", zero, zero (length 5) the names start at 0 and 2; at 4 the name is empty and the loop
    // stops.
    const std::string_view all(list, length);
    std::size_t from = 0;
    while (from < all.size()) {
        const std::size_t end = all.find('\0', from);
        // Without a closing zero, end is npos and the count is huge; substr cuts it to what
        // remains, so the last name is still taken before the loop ends below.
        const std::string_view name = all.substr(from, end - from);
        if (name.empty()) {
            break;
        }
        names.emplace_back(Utf8ToUtf16(name));
        if (end == std::string_view::npos) {
            break;
        }
        from = end + 1;
    }
    return names;
}

const SCARD_IO_REQUEST* ControlInformation(std::uint32_t protocol) {
    switch (protocol) {
        case pcsc::kProtocolT0:
            return SCARD_PCI_T0;
        case pcsc::kProtocolT1:
            return SCARD_PCI_T1;
        // Any other value, 0 or a combination of both protocol bits included, selects the raw
        // control information.
        default:
            return SCARD_PCI_RAW;
    }
}

}  // namespace

std::int32_t PcscLite::EstablishContext(std::uint32_t scope, PcscContext& context) {
    SCARDCONTEXT established = 0;
    const std::int32_t result =
        Narrow(SCardEstablishContext(scope, nullptr, nullptr, &established));
    if (result == pcsc::kSuccess) {
        context = static_cast<PcscContext>(established);
    }
    return result;
}

std::int32_t PcscLite::ReleaseContext(PcscContext context) {
    return Narrow(SCardReleaseContext(ToContext(context)));
}

std::int32_t PcscLite::ListReaders(PcscContext context, std::vector<CString>& names,
                                   PcscMemory& memory) {
    // pcsc-lite lists only within a context, and frees a list only while its context lives: a
    // list made through a context of this call's own is copied and given back at once.
    SCARDCONTEXT own = 0;
    // The context made here must be released on each later path; a failure to make it returns
    // before there is anything to release.
    if (context == 0) {
        const std::int32_t result =
            Narrow(SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &own));
        if (result != pcsc::kSuccess) {
            return result;
        }
    }
    const SCARDCONTEXT through = context != 0 ? ToContext(context) : own;
    char* list = nullptr;
    DWORD length = SCARD_AUTOALLOCATE;
    // With SCARD_AUTOALLOCATE as the length the library allocates the list itself and stores its
    // address through the name argument. That is why the address of the pointer is passed, cast to
    // char*; afterwards length holds the real size.
    const std::int32_t result =
        Narrow(SCardListReaders(through, nullptr, reinterpret_cast<char*>(&list), &length));
    if (result == pcsc::kSuccess) {
        names = SplitMultiString(list, length);
        memory = list;
    }
    // The list is freed before its context goes. The names are copies by now, and memory becomes
    // null, so that a caller who hands it to FreeMemory as usual gets success and nothing is freed
    // twice.
    if (own != 0) {
        if (result == pcsc::kSuccess) {
            SCardFreeMemory(own, list);
            memory = nullptr;
        }
        SCardReleaseContext(own);
    }
    return result;
}

std::int32_t PcscLite::FreeMemory(PcscContext context, PcscMemory memory) {
    // A null list is what ListReaders leaves after using a context of its own, so it counts as
    // already freed.
    if (memory == nullptr) {
        return pcsc::kSuccess;
    }
    return Narrow(SCardFreeMemory(ToContext(context), memory));
}

std::int32_t PcscLite::Connect(PcscContext context, const CString& reader, std::uint32_t shareMode,
                               std::uint32_t preferredProtocols, PcscCard& card,
                               std::uint32_t& activeProtocol) {
    SCARDHANDLE connected = 0;
    DWORD protocol = 0;
    // The UTF-8 name is a temporary that lasts until the end of this whole expression, long enough
    // for the library to read it during the call.
    const std::int32_t result =
        Narrow(SCardConnect(ToContext(context), ToUtf8(reader).c_str(), shareMode,
                            preferredProtocols, &connected, &protocol));
    if (result == pcsc::kSuccess) {
        card = static_cast<PcscCard>(connected);
        activeProtocol = static_cast<std::uint32_t>(protocol);
    }
    return result;
}

std::int32_t PcscLite::Reconnect(PcscCard card, std::uint32_t shareMode,
                                 std::uint32_t preferredProtocols, std::uint32_t initialization,
                                 std::uint32_t& activeProtocol) {
    DWORD protocol = 0;
    const std::int32_t result = Narrow(
        SCardReconnect(ToCard(card), shareMode, preferredProtocols, initialization, &protocol));
    if (result == pcsc::kSuccess) {
        activeProtocol = static_cast<std::uint32_t>(protocol);
    }
    return result;
}

std::int32_t PcscLite::Disconnect(PcscCard card, std::uint32_t disposition) {
    return Narrow(SCardDisconnect(ToCard(card), disposition));
}

std::int32_t PcscLite::Status(PcscCard card, CString& readerName, std::uint32_t& state,
                              std::uint32_t& protocol, std::span<std::uint8_t> atr,
                              std::size_t& atrLength) {
    std::array<char, MAX_READERNAME * 2> name{};
    // Both lengths go in as the room available and come back as the length used.
    DWORD nameLength = name.size();
    DWORD readerState = 0;
    DWORD readerProtocol = 0;
    DWORD received = atr.size();
    const std::int32_t result =
        Narrow(SCardStatus(ToCard(card), name.data(), &nameLength, &readerState, &readerProtocol,
                           atr.data(), &received));
    if (result == pcsc::kSuccess) {
        // The view ends at the first zero, so the terminator that the returned length may count
        // does not become part of the name; substr only ever shortens it further.
        readerName = CString(Utf8ToUtf16(std::string_view(name.data()).substr(0, nameLength)));
        state = static_cast<std::uint32_t>(readerState);
        protocol = static_cast<std::uint32_t>(readerProtocol);
        atrLength = received;
    }
    return result;
}

std::int32_t PcscLite::GetStatusChange(PcscContext context, std::uint32_t timeoutMs,
                                       std::span<PcscReaderState> readers) {
    std::vector<std::string> names;
    // The states keep pointers into these strings. Without the reservation a growing vector would
    // move them, and a short string's characters, stored inside the string object, would move
    // along and leave earlier pointers dangling.
    names.reserve(readers.size());
    std::vector<SCARD_READERSTATE> states(readers.size());
    for (std::size_t i = 0; i < readers.size(); ++i) {
        names.push_back(ToUtf8(readers[i].reader));
        states[i].szReader = names.back().c_str();
        states[i].dwCurrentState = readers[i].currentState;
    }
    const std::int32_t result =
        Narrow(SCardGetStatusChange(ToContext(context), timeoutMs, states.data(), states.size()));
    // On a time-out or any other failure the event states keep the values the caller put there.
    if (result == pcsc::kSuccess) {
        for (std::size_t i = 0; i < readers.size(); ++i) {
            readers[i].eventState = static_cast<std::uint32_t>(states[i].dwEventState);
        }
    }
    return result;
}

std::int32_t PcscLite::Transmit(PcscCard card, std::uint32_t protocol,
                                std::span<const std::uint8_t> command,
                                std::span<std::uint8_t> response, std::size_t& responseLength) {
    // Goes in as the room in response and comes back as the number of bytes received.
    DWORD received = response.size();
    const std::int32_t result =
        Narrow(SCardTransmit(ToCard(card), ControlInformation(protocol), command.data(),
                             command.size(), nullptr, response.data(), &received));
    if (result == pcsc::kSuccess) {
        responseLength = received;
    }
    return result;
}

}  // namespace platform
