#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "reader/CardPinBlock.h"
#include "session/IfdContext.h"

// The commands of the financial card. Each returns the transmit result of the last command it
// sent (0 when the card answered, whatever the status word); the callers judge the status words.
// A status word is SW1 * 256 + SW2 of the answer, 0 when the answer is shorter than two bytes or
// did not come. Record fields are taken only from a record that the card answered with 9000 and
// that holds the 2-byte record head and the whole field; a record answered 9000 without them did
// not deliver and leaves lastSW 0, as an answer without a status word does.

using CardFileId = std::array<std::uint8_t, 2>;
inline constexpr CardFileId kIssuerFile{0x10, 0x01};  // issuer data and account records
inline constexpr CardFileId kAgreedFile{0x10, 0x02};  // agreed transferee accounts
inline constexpr CardFileId kPinFile{0x00, 0xC2};     // the PIN record
inline constexpr std::uint32_t kCardOk = 0x9000;

// SELECT FILE; the status word also goes to lastSW.
std::int32_t FISC_SelectFile(IfdContext& ifd, CardFileId file, std::uint32_t& sw);
// VERIFY; the status word also goes to lastSW.
std::int32_t FISC_VerifyPIN(IfdContext& ifd, const CardPinBlock& block, std::uint32_t& sw);
// WRITE RECORD 1 of the current file.
std::int32_t FISC_WritePINRecord(IfdContext& ifd, const CardPinBlock& block, std::uint32_t& sw);
// SELECT FILE 00C2, then (when the select was transmitted) the PIN record; the status word of
// the last command also goes to lastSW.
std::int32_t FISC_ChangePIN(IfdContext& ifd, const CardPinBlock& block, std::uint32_t& sw);

// READ RECORD of the current file; data gets the answer without its status word (empty when no
// more than the status word came back).
std::int32_t FISC_ReadRecord(IfdContext& ifd, std::uint8_t record, std::vector<std::uint8_t>& data,
                             std::uint32_t& sw);

// The write-record command with serial number and TAC: 00 E2 P1 P2 Lc record 00. The record
// must be 1 to 255 bytes (std::invalid_argument otherwise). response gets the answer without its
// status word.
std::int32_t FISC_WriteRecordWithSNUMTAC(IfdContext& ifd, std::uint8_t p1, std::uint8_t p2,
                                         std::span<const std::uint8_t> record,
                                         std::vector<std::uint8_t>& response, std::uint32_t& sw);

// Readers of files 1001 and 1002. Each sets lastSW to 0 first, and every status word it receives
// lands there. Texts are the field's bytes up to the first zero byte.

// Record 3 of 1001 (16 characters); untouched when the record did not deliver.
std::int32_t FISC_ReadPrimaryAccount(IfdContext& ifd, std::string& account);
// Record 1 of 1001: judged by its 8-byte issuer id, up to 16 characters taken; untouched when
// the record did not deliver.
std::int32_t FISC_ReadIssuerRecord(IfdContext& ifd, std::string& issuer);
// Record 1 (issuer), then, when it delivered, record 3 (account).
std::int32_t FISC_ReadIssuerAndAccount(IfdContext& ifd, std::string& account, std::string& issuer);

// Records 1 (issuer id, 8 bytes), 2 (issuer information, 30 bytes as 60 uppercase hexadecimal
// digits), 3 (primary account) and the record of the selected account (accountIndex + 2 in 8
// bits; below 3 or above 10 it is 3), in order. Stops at the first record that does not deliver,
// keeping what came before; delivered (when given) receives how many records delivered, 0 to 4.
std::int32_t FISC_ReadCardInfo(IfdContext& ifd, std::string& primaryAccount,
                               std::string& selectedAccount, std::string& issuerId,
                               std::string& issuerInfo, int accountIndex, int* delivered = nullptr);

// Whether an account record's text counts as no account in the lists: blank, or sixteen zero
// digits, once trailing blanks are gone.
bool IsUnusedAccountRecord(const std::string& text);

// Appends the accounts of records 3 to 10 of 1001 that are not empty (blank, or sixteen zero
// digits). A record that does not deliver is passed over; the result is that of the last read,
// taken as 0 when the list holds an account. records (when given) receives the record number of
// each account appended.
std::int32_t FISC_ListAccounts(IfdContext& ifd, std::vector<std::string>& accounts,
                               std::vector<int>* records = nullptr);

// Appends the agreed accounts of records 1 to 8 of 1002 that are not empty (blank, or
// twenty-four zero digits). A status word other than 9000 for the select lists nothing and
// returns 0; otherwise the result is that of the read of record 8.
std::int32_t FISC_ListRecords1002(IfdContext& ifd, std::vector<std::string>& entries);
