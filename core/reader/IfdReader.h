#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/IfdContext.h"

// The reader functions: the PC/SC context, the reader name and the card connection of the one
// IfdContext. Each returns 0, a PC/SC error code (negative) or one of the service's own codes,
// and stores the result of every platform call in IfdContext::lastResult as it goes. Reader
// names given and handed out are code page 950 texts; an empty name means the stored one.

// Releases an existing context, then establishes one with user scope.
std::int32_t IFD_ConnectReader(IfdContext& ifd);

// Appends the name of every reader to readers (which it does not empty). Lists through a
// context of its own when none is established. Returns the listing error, else the result of
// giving back the platform's list (a failure of which is also reported on the standard output).
std::int32_t IFD_ListReaders(IfdContext& ifd, std::vector<std::string>& readers);

// Connects to the reader exclusively (T=0 or T=1), establishing a context first when there is
// none; on a failure connects once more, after a sharing violation with a new context. Then reads
// the card's status and selects the financial application.
std::int32_t IFD_ConnectCard(IfdContext& ifd, std::string_view readerName = {});

// Reconnects the held card (mode 0 unpowers it, 1 resets it, any other value leaves it),
// connecting first when no card handle was ever held, then reads the status and selects the
// application. readerName (may be null) names the reader for that first connection and receives
// the reader name the card reports, cut to kReportedNameBytes bytes.
inline constexpr std::size_t kReportedNameBytes = 127;
std::int32_t IFD_ReConnectCard(IfdContext& ifd, int mode, std::string* readerName);

// state: 0 a card in the reader, 1 the reader empty, 2 anything else; untouched on failure.
std::int32_t IFD_CheckCardInsert(IfdContext& ifd, std::string_view readerName, int& state);

// Sends a command APDU with T=1 into recvBuffer, receiving at most what response can hold, and
// on success copies the answer (status word included) to response.
std::int32_t IFD_Transmit(IfdContext& ifd, std::span<const std::uint8_t> command,
                          std::span<std::uint8_t> response, std::size_t& responseLength);

// SELECT of the financial application A000000172950001: 0 when the card answered anything,
// 7900 when the transmit failed or the answer was empty. The status word is not examined.
std::int32_t IFD_SelectAID(IfdContext& ifd);

// Disconnects with a reset, waits 300 ms, connects again to the stored reader and sends VERIFY
// with the PIN block of pin. Returns -1, also in lastResult (nothing sent, sw untouched), for a
// PIN text that is not hexadecimal in its first 16 characters or is longer than 36 characters,
// else the VERIFY transmit result; the status word goes to sw and lastSW. The card stays
// connected only after status word 9000.
std::int32_t IFD_VerifyPIN(IfdContext& ifd, std::string_view pin, std::uint32_t& sw);

// Writes the PIN block of newPin into the card's PIN record (SELECT 00C2, WRITE RECORD) on the
// connection as it is. -1 for a PIN text that is not hexadecimal or longer than 36 characters.
std::int32_t IFD_ChangePIN(IfdContext& ifd, std::string_view newPin, std::uint32_t& sw);

// Closes the session (card disconnected with a reset, context released), establishes a new
// context and connects to the card as IFD_ConnectCard does.
std::int32_t IFD_ResetConnection(IfdContext& ifd, std::string_view readerName = {});

// 1 when the stored reader is listed, 0 when it is not or the readers cannot be listed.
int IFD_IsReaderPresent(IfdContext& ifd);
