/*
 * Keeps one PC/SC session in an IfdContext: the resource manager context, the card handle, the
 * reader name, the card's status and the last answer. A connection is built in a fixed order:
 * context, card, status query, application select; the card commands then go through IFD_Transmit.
 * The PC/SC result of a step is left in ifd.lastResult, which the next step overwrites, so read it
 * before making another call.
 */
#include "reader/IfdReader.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "reader/CardPinBlock.h"
#include "reader/FiscCard.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"

namespace {

namespace pcsc = platform::pcsc;
using platform::CurrentPcsc;

constexpr std::uint32_t kProtocols = pcsc::kProtocolT0 | pcsc::kProtocolT1;
constexpr std::size_t kAtrRoom = 33;  // the longest answer to reset there is
constexpr std::uint32_t kSettleMs = 300;
constexpr std::array<std::uint8_t, 14> kSelectApplication{0x00, 0xA4, 0x04, 0x00, 0x08, 0xA0, 0x00,
                                                          0x00, 0x01, 0x72, 0x95, 0x00, 0x01, 0x00};

void UseReaderName(IfdContext& ifd, std::string_view readerName) {
    // An empty name keeps the one stored earlier, which lets the card prompt poll the same reader
    // without naming it.
    if (!readerName.empty()) {
        ifd.readerName = Big5ToCString(readerName).Left(IfdContext::kReaderNameLength);
    }
}

std::int32_t ConnectOnce(IfdContext& ifd) {
    platform::PcscCard card = 0;
    std::uint32_t protocol = 0;
    ifd.lastResult = CurrentPcsc().Connect(ifd.context, ifd.readerName, pcsc::kShareExclusive,
                                           kProtocols, card, protocol);
    // A failed connect leaves the former card handle in place, so a nonzero handle alone does not
    // prove that the last connect worked.
    if (ifd.lastResult == pcsc::kSuccess) {
        ifd.card = card;
    }
    return ifd.lastResult;
}

// The card's status into the session; the reader name it reports into reportedName.
std::int32_t QueryStatus(IfdContext& ifd, CString& reportedName) {
    // Cleared before the query, so a failure cannot leave the previous card's answer to reset
    // looking current.
    ifd.readerState = 0;
    ifd.activeProtocol = 0;
    ifd.atrLength = 0;
    ifd.atr.fill(0);
    std::array<std::uint8_t, kAtrRoom> atr{};
    std::size_t atrLength = 0;
    std::uint32_t state = 0;
    std::uint32_t protocol = 0;
    ifd.lastResult = CurrentPcsc().Status(ifd.card, reportedName, state, protocol, atr, atrLength);
    if (ifd.lastResult != pcsc::kSuccess) {
        return ifd.lastResult;
    }
    // The reported length is clamped before it is used to copy, since it could exceed the local
    // buffer.
    atrLength = std::min(atrLength, atr.size());
    ifd.readerState = state;
    ifd.activeProtocol = protocol;
    ifd.atrLength = static_cast<std::uint32_t>(atrLength);
    std::copy_n(atr.begin(), atrLength, ifd.atr.begin());
    return ifd.lastResult;
}

// Sends a command with T=1 into the first bytes of recvBuffer.
std::int32_t TransmitIntoSession(IfdContext& ifd, std::span<const std::uint8_t> command,
                                 std::size_t room) {
    // room must not exceed recvBuffer, because the span's first() requires it; both callers see to
    // that. recvLength holds the room during the call and the bytes received afterwards, or 0 on
    // failure.
    ifd.recvLength = static_cast<std::uint32_t>(room);
    std::size_t received = 0;
    ifd.lastResult = CurrentPcsc().Transmit(ifd.card, pcsc::kProtocolT1, command,
                                            std::span(ifd.recvBuffer).first(room), received);
    ifd.recvLength =
        ifd.lastResult == pcsc::kSuccess ? static_cast<std::uint32_t>(std::min(received, room)) : 0;
    return ifd.lastResult;
}

std::uint32_t Initialization(int mode) {
    switch (mode) {
        case 0:
            return pcsc::kUnpowerCard;
        case 1:
            return pcsc::kResetCard;
        default:
            return pcsc::kLeaveCard;
    }
}

// A code page 950 text cut to at most limit bytes, never inside a double-byte character.
std::string CutBig5(std::string text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        // A byte of 0x81 or above starts a two-byte character. With a limit of 4, one ASCII letter
        // and two such characters (5 bytes) are cut to 3, not 4.
        const std::size_t width = static_cast<unsigned char>(text[end]) >= 0x81 ? 2 : 1;
        if (end + width > limit) {
            break;
        }
        end += width;
    }
    // A lone lead byte at the end counts as two and moves end past the text; without the minimum,
    // resize would append a zero byte.
    text.resize(std::min(end, text.size()));
    return text;
}

}  // namespace

std::int32_t IFD_ConnectReader(IfdContext& ifd) {
    OutputDebugStringA("Call IFD_ConnectReader\n");
    // Releases the old context before a new one is established, so repeated calls do not pile up
    // contexts. The release's result is overwritten below and does not stop the call.
    if (ifd.context != 0) {
        ifd.lastResult = CurrentPcsc().ReleaseContext(ifd.context);
        ifd.context = 0;
    }
    platform::PcscContext context = 0;
    ifd.lastResult = CurrentPcsc().EstablishContext(pcsc::kScopeUser, context);
    ifd.context = ifd.lastResult == pcsc::kSuccess ? context : 0;
    return ifd.lastResult;
}

std::int32_t IFD_ListReaders(IfdContext& ifd, std::vector<std::string>& readers) {
    OutputDebugStringA("Call IFD_ListReaders\n");
    std::vector<CString> names;
    platform::PcscMemory memory = nullptr;
    ifd.lastResult = CurrentPcsc().ListReaders(ifd.context, names, memory);
    if (ifd.lastResult != pcsc::kSuccess) {
        return ifd.lastResult;
    }
    for (const CString& name : names) {
        // Names are appended; the vector is not cleared first.
        readers.push_back(CStringToBig5(name));
    }
    // The memory came from the resource manager and goes back to it. This result is also the one
    // returned, so a failed release is reported although readers already holds the names.
    ifd.lastResult = CurrentPcsc().FreeMemory(ifd.context, memory);
    if (ifd.lastResult != pcsc::kSuccess) {
        std::fputs("Failed SCardFreeMemory\n", stdout);
        std::fflush(stdout);
    }
    return ifd.lastResult;
}

std::int32_t IFD_ConnectCard(IfdContext& ifd, std::string_view readerName) {
    OutputDebugStringA("Call IFD_ConnectCard\n");
    UseReaderName(ifd, readerName);
    if (ifd.context == 0) {
        IFD_ConnectReader(ifd);
    }
    // The connect is tried at most twice. After a sharing violation the session is closed and a
    // new context established before the second try; after other errors the retry follows at once.
    if (ConnectOnce(ifd) != pcsc::kSuccess) {
        if (ifd.lastResult == pcsc::kSharingViolation) {
            OutputDebugStringA("Call SCardConnect return SCARD_E_SHARING_VIOLATION\n");
            IFD_Close(ifd);
            IFD_ConnectReader(ifd);
        }
        if (ConnectOnce(ifd) != pcsc::kSuccess) {
            return ifd.lastResult;
        }
    }
    CString reported;
    if (QueryStatus(ifd, reported) != pcsc::kSuccess) {
        return ifd.lastResult;
    }
    return IFD_SelectAID(ifd);
}

std::int32_t IFD_ReConnectCard(IfdContext& ifd, int mode, std::string* readerName) {
    OutputDebugStringA("Call IFD_ReConnectCard\n");
    // Without a card handle a full connect comes first. Its result is not examined; the reconnect
    // below decides whether the call goes on.
    if (ifd.card == 0) {
        IFD_ConnectCard(ifd, readerName != nullptr ? std::string_view(*readerName) : "");
    }
    std::uint32_t protocol = 0;
    ifd.lastResult = CurrentPcsc().Reconnect(ifd.card, pcsc::kShareExclusive, kProtocols,
                                             Initialization(mode), protocol);
    if (ifd.lastResult != pcsc::kSuccess) {
        return ifd.lastResult;
    }
    CString reported;
    if (QueryStatus(ifd, reported) != pcsc::kSuccess) {
        return ifd.lastResult;
    }
    // The name is input and output: a request for the connect above, then the reader the card
    // reports, cut to whole characters.
    if (readerName != nullptr) {
        *readerName = CutBig5(CStringToBig5(reported), kReportedNameBytes);
    }
    return IFD_SelectAID(ifd);
}

std::int32_t IFD_CheckCardInsert(IfdContext& ifd, std::string_view readerName, int& state) {
    UseReaderName(ifd, readerName);
    platform::PcscReaderState reader{ifd.readerName, pcsc::kStateUnaware, 0};
    // A zero timeout with the "unaware" state makes the call return the current state at once and
    // not wait for a change.
    ifd.lastResult = CurrentPcsc().GetStatusChange(ifd.context, 0, std::span(&reader, 1));
    if (ifd.lastResult != pcsc::kSuccess) {
        return ifd.lastResult;
    }
    // Gives 0 for a card present, 1 for an empty reader and 2 for neither. On failure state is
    // left untouched.
    if ((reader.eventState & pcsc::kStatePresent) != 0) {
        state = 0;
    } else if ((reader.eventState & pcsc::kStateEmpty) != 0) {
        state = 1;
    } else {
        state = 2;
    }
    return pcsc::kSuccess;
}

std::int32_t IFD_Transmit(IfdContext& ifd, std::span<const std::uint8_t> command,
                          std::span<std::uint8_t> response, std::size_t& responseLength) {
    // Set first so that a failed transmit reports no bytes, which Exchange in turn reports as
    // status word 0.
    responseLength = 0;
    // The smaller of both buffers bounds the transmit, so the copy back always fits response.
    const std::size_t room = std::min(response.size(), ifd.recvBuffer.size());
    if (TransmitIntoSession(ifd, command, room) != pcsc::kSuccess) {
        return ifd.lastResult;
    }
    std::copy_n(ifd.recvBuffer.begin(), ifd.recvLength, response.begin());
    responseLength = ifd.recvLength;
    return ifd.lastResult;
}

std::int32_t IFD_SelectAID(IfdContext& ifd) {
    if (TransmitIntoSession(ifd, kSelectApplication, ifd.recvBuffer.size()) != pcsc::kSuccess ||
        ifd.recvLength == 0) {
        return rc::kSelectApplicationFailed;
    }
    return rc::kOk;
}

std::int32_t IFD_VerifyPIN(IfdContext& ifd, std::string_view pin, std::uint32_t& sw) {
    // The PIN is checked on a new connection: the card is disconnected, given 300 ms and connected
    // again, which also selects the application anew.
    IFD_DisConnectCard(ifd);
    Sleep(kSettleMs);
    IFD_ConnectCard(ifd);
    CardPinBlock block;
    // Text that cannot be packed never reaches the card; sw is then not written, so it means
    // nothing when -1 comes back.
    if (!block.Pack(pin)) {
        IFD_DisConnectCard(ifd);
        ifd.lastResult = -1;
        return ifd.lastResult;
    }
    const std::int32_t result = FISC_VerifyPIN(ifd, block, sw);
    // The card stays connected after a 9000 answer and is disconnected otherwise. A wrong PIN can
    // still return 0, so the caller must check sw.
    if (result != pcsc::kSuccess || sw != kCardOk) {
        IFD_DisConnectCard(ifd);
    }
    return result;
}

std::int32_t IFD_ChangePIN(IfdContext& ifd, std::string_view newPin, std::uint32_t& sw) {
    CardPinBlock block;
    // Packed before anything is sent, so bad text leaves the card's current file as it was. Unlike
    // IFD_VerifyPIN, this works on the connection already open.
    if (!block.Pack(newPin)) {
        ifd.lastResult = -1;
        return ifd.lastResult;
    }
    ifd.lastResult = FISC_ChangePIN(ifd, block, sw);
    return ifd.lastResult;
}

std::int32_t IFD_ResetConnection(IfdContext& ifd, std::string_view readerName) {
    IFD_Close(ifd);
    if (IFD_ConnectReader(ifd) != pcsc::kSuccess) {
        return ifd.lastResult;
    }
    return IFD_ConnectCard(ifd, readerName);
}

int IFD_IsReaderPresent(IfdContext& ifd) {
    std::vector<std::string> readers;
    // The result is not tested: a failed listing leaves the vector empty, which counts as absent.
    // The call also replaces lastResult.
    IFD_ListReaders(ifd, readers);
    // Converted the same way as the listed names, so that equal names compare equal.
    const std::string current = CStringToBig5(ifd.readerName);
    return std::find(readers.begin(), readers.end(), current) != readers.end() ? 1 : 0;
}
