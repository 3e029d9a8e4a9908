/*
 * Builds the card's command bytes, sends them through IFD_Transmit and splits the answers into
 * data and status word. The file readers select a file first and then read its records, because a
 * record command applies to the file selected last. A FieldShape decides whether a record
 * delivered its field, and output texts are assigned after that test has passed. The transmit
 * result and the status word travel separately: a result of 0 can come with a refusal, which
 * callers find in ifd.lastSW.
 */
#include "reader/FiscCard.h"

#include <algorithm>
#include <stdexcept>

#include "crypto/CryptoBytes.h"
#include "crypto/HexText.h"
#include "reader/IfdReader.h"

namespace {

constexpr std::size_t kAnswerRoom = 1024;  // each command's answer
constexpr std::size_t kRecordHead = 2;
constexpr std::size_t kAccountWidth = 16;
constexpr std::size_t kAgreedWidth = 24;
constexpr std::size_t kIssuerIdWidth = 8;
constexpr std::size_t kIssuerInfoWidth = 30;
constexpr std::uint8_t kFirstAccountRecord = 3;
constexpr std::uint8_t kLastAccountRecord = 10;

// One command exchanged with the card: the answer without its status word, and the status word.
struct CardExchange {
    std::int32_t result = 0;
    std::vector<std::uint8_t> data;
    std::uint32_t sw = 0;
};

CardExchange Exchange(IfdContext& ifd, std::span<const std::uint8_t> command) {
    std::array<std::uint8_t, kAnswerRoom> answer{};
    std::size_t length = 0;
    CardExchange exchange;
    exchange.result = IFD_Transmit(ifd, command, answer, length);
    // A failed transmit reports length 0, so it ends here with status word 0 and no data. An
    // answer of 41 42 90 00 gives data 41 42 and status word 0x9000.
    if (length >= 2) {
        exchange.sw = static_cast<std::uint32_t>(answer[length - 2] << 8 | answer[length - 1]);
        exchange.data.assign(answer.begin(), answer.begin() + static_cast<long>(length - 2));
    }
    return exchange;
}

// A command that carries the PIN block: 5 header bytes and the block, wiped once sent.
CardExchange ExchangeWithPinBlock(IfdContext& ifd, std::array<std::uint8_t, 5> header,
                                  const CardPinBlock& block) {
    std::array<std::uint8_t, 5 + CardPinBlock::kSize> command{};
    std::copy(header.begin(), header.end(), command.begin());
    // The block starts at byte 5, right after the header, whose last byte (08) must stay equal to
    // CardPinBlock::kSize.
    std::copy(block.Bytes().begin(), block.Bytes().end(), command.begin() + header.size());
    CardExchange exchange = Exchange(ifd, command);
    crypto::Wipe(command);
    return exchange;
}

// How much of a record a field takes: the record delivers the field when it holds at least
// whole bytes after the head; the text is at most most bytes of it.
struct FieldShape {
    std::size_t whole;
    std::size_t most;
};
// With the two head bytes, an account record must hold at least 18 bytes to deliver; an agreed
// account record needs 26.
constexpr FieldShape kAccountField{kAccountWidth, kAccountWidth};
constexpr FieldShape kAgreedField{kAgreedWidth, kAgreedWidth};
constexpr FieldShape kIssuerIdField{kIssuerIdWidth, kIssuerIdWidth};
// The issuer record is judged by its issuer id; up to 16 bytes are taken.
constexpr FieldShape kIssuerRecordField{kIssuerIdWidth, kAccountWidth};
constexpr FieldShape kIssuerInfoField{kIssuerInfoWidth, kIssuerInfoWidth};

bool Delivers(const CardExchange& read, FieldShape shape) {
    return read.result == 0 && read.sw == kCardOk && read.data.size() >= kRecordHead + shape.whole;
}

// The text of a field of a record: what the record holds of it after the head, up to the first
// zero byte; false when the record did not deliver the field.
bool TakeField(const CardExchange& read, FieldShape shape, std::string& text) {
    if (!Delivers(read, shape)) {
        return false;
    }
    // Bounded by what was read, since a record may deliver with less than the most: an issuer
    // record of 12 bytes passes the test for 8 and yields up to 10 characters.
    const std::size_t held = std::min(shape.most, read.data.size() - kRecordHead);
    const auto first = read.data.begin() + kRecordHead;
    const auto last = std::find(first, first + static_cast<long>(held), 0);
    text.assign(first, last);
    return true;
}

// Has no length check of its own, so call it only after Delivers has held for a shape at least
// this wide. Unlike TakeField it does not stop at a zero byte.
std::string HexOfField(const CardExchange& read, std::size_t width) {
    const auto first = read.data.begin() + kRecordHead;
    return BytesToHex(std::string(first, first + static_cast<long>(width)));
}

// Empty: nothing, or only zero digits of the field's width, once trailing blanks, line feeds,
// carriage returns and tabs are gone.
bool IsEmptyEntry(const std::string& text, std::size_t width) {
    // Blanks are trimmed at the end only. Sixteen zeros and a line feed are empty for width 16;
    // fifteen zeros, or a blank before the zeros, are not.
    const std::size_t end = text.find_last_not_of(" \n\r\t");
    if (end == std::string::npos) {
        return true;
    }
    const std::string_view kept(text.data(), end + 1);
    return kept == std::string(width, '0');
}

// FISC_ReadRecord leaves lastSW alone, so the readers of files 1001 and 1002 go through here to
// record the status word.
CardExchange ReadRecord(IfdContext& ifd, std::uint8_t record) {
    CardExchange read;
    read.result = FISC_ReadRecord(ifd, record, read.data, read.sw);
    ifd.lastSW = read.sw;
    return read;
}

std::int32_t SelectIntoLastSW(IfdContext& ifd, CardFileId file) {
    ifd.lastSW = 0;
    // lastSW is passed as the sw output as well; FISC_SelectFile stores the same value through
    // both names, so the order of its writes does not matter.
    return FISC_SelectFile(ifd, file, ifd.lastSW);
}

// A record answered 9000 that does not hold its field counts as not delivered: status word 0.
void MarkUndelivered(IfdContext& ifd, const CardExchange& read, FieldShape shape) {
    // A status word other than 9000 stays in lastSW, so the caller can tell a refusal by the card
    // from a record that was too short.
    if (read.sw == kCardOk && !Delivers(read, shape)) {
        ifd.lastSW = 0;
    }
}

// Reads one record of the current file into text when it delivers the field.
bool ReadField(IfdContext& ifd, std::uint8_t record, FieldShape shape, std::string& text,
               std::int32_t& result) {
    // The result and the return value answer different questions: a record the card refuses gives
    // result 0 and false, with text untouched.
    const CardExchange read = ReadRecord(ifd, record);
    result = read.result;
    MarkUndelivered(ifd, read, shape);
    return TakeField(read, shape, text);
}

// Selects 1001 and reads one field of one record.
std::int32_t ReadIssuerFileRecord(IfdContext& ifd, std::uint8_t record, FieldShape shape,
                                  std::string& text) {
    std::int32_t result = SelectIntoLastSW(ifd, kIssuerFile);
    if (result == 0) {
        ReadField(ifd, record, shape, text, result);
    }
    return result;
}

// A run of records to list, both ends included. The field's whole width is also the number of
// zeros that marks an entry as empty.
struct EntryList {
    std::uint8_t first;
    std::uint8_t last;
    FieldShape field;
    bool zeroAfterListed;  // a read that does not deliver counts 0 once an entry is listed
};

std::int32_t ListEntries(IfdContext& ifd, const EntryList& list, std::vector<std::string>& entries,
                         std::vector<int>* records = nullptr) {
    std::int32_t result = 0;
    for (int record = list.first; record <= list.last; ++record) {
        std::string entry;
        // Each pass overwrites result, so an earlier failure is forgotten once a later read
        // succeeds.
        const bool delivered =
            ReadField(ifd, static_cast<std::uint8_t>(record), list.field, entry, result);
        if (delivered && !IsEmptyEntry(entry, list.field.whole)) {
            entries.push_back(entry);
            if (records != nullptr) {
                records->push_back(record);
            }
        }
        // With an account from record 3 listed and the read of record 10 failing, the result
        // becomes 0; with nothing listed yet, the failure stands.
        if (!delivered && list.zeroAfterListed && !entries.empty()) {
            result = 0;
        }
    }
    return result;
}

}  // namespace

std::int32_t FISC_SelectFile(IfdContext& ifd, CardFileId file, std::uint32_t& sw) {
    const std::array<std::uint8_t, 7> command{0x00, 0xA4, 0x02, 0x00, 0x02, file[0], file[1]};
    const CardExchange exchange = Exchange(ifd, command);
    sw = exchange.sw;
    ifd.lastSW = exchange.sw;
    return exchange.result;
}

std::int32_t FISC_VerifyPIN(IfdContext& ifd, const CardPinBlock& block, std::uint32_t& sw) {
    const CardExchange exchange = ExchangeWithPinBlock(ifd, {0x00, 0x20, 0x00, 0x10, 0x08}, block);
    sw = exchange.sw;
    ifd.lastSW = exchange.sw;
    return exchange.result;
}

std::int32_t FISC_WritePINRecord(IfdContext& ifd, const CardPinBlock& block, std::uint32_t& sw) {
    // Writes to whichever file is current, so the PIN file must be selected first, as
    // FISC_ChangePIN does.
    const CardExchange exchange = ExchangeWithPinBlock(ifd, {0x00, 0xD2, 0x01, 0x04, 0x08}, block);
    sw = exchange.sw;
    return exchange.result;
}

std::int32_t FISC_ChangePIN(IfdContext& ifd, const CardPinBlock& block, std::uint32_t& sw) {
    std::int32_t result = FISC_SelectFile(ifd, kPinFile, sw);
    if (result == 0) {
        result = FISC_WritePINRecord(ifd, block, sw);
    }
    // Needed because FISC_WritePINRecord does not set lastSW. When the select fails to transmit,
    // sw still holds the select's value, so this line serves both paths.
    ifd.lastSW = sw;
    return result;
}

std::int32_t FISC_ReadRecord(IfdContext& ifd, std::uint8_t record, std::vector<std::uint8_t>& data,
                             std::uint32_t& sw) {
    const std::array<std::uint8_t, 5> command{0x00, 0xB2, record, 0x04, 0x00};
    CardExchange exchange = Exchange(ifd, command);
    data = std::move(exchange.data);
    sw = exchange.sw;
    return exchange.result;
}

std::int32_t FISC_WriteRecordWithSNUMTAC(IfdContext& ifd, std::uint8_t p1, std::uint8_t p2,
                                         std::span<const std::uint8_t> record,
                                         std::vector<std::uint8_t>& response, std::uint32_t& sw) {
    // The length travels in one byte, where 256 would turn into 0; the check therefore comes
    // before any command is built. A 20-byte record makes a command of 26 bytes: 5 of header, the
    // record and the closing 00.
    if (record.empty() || record.size() > 255) {
        throw std::invalid_argument("FISC_WriteRecordWithSNUMTAC: a record of 1 to 255 bytes");
    }
    std::vector<std::uint8_t> command{0x00, 0xE2, p1, p2, static_cast<std::uint8_t>(record.size())};
    command.insert(command.end(), record.begin(), record.end());
    command.push_back(0x00);
    CardExchange exchange = Exchange(ifd, command);
    response = std::move(exchange.data);
    sw = exchange.sw;
    return exchange.result;
}

std::int32_t FISC_ReadPrimaryAccount(IfdContext& ifd, std::string& account) {
    return ReadIssuerFileRecord(ifd, 3, kAccountField, account);
}

std::int32_t FISC_ReadIssuerRecord(IfdContext& ifd, std::string& issuer) {
    return ReadIssuerFileRecord(ifd, 1, kIssuerRecordField, issuer);
}

std::int32_t FISC_ReadIssuerAndAccount(IfdContext& ifd, std::string& account, std::string& issuer) {
    std::int32_t result = SelectIntoLastSW(ifd, kIssuerFile);
    if (result != 0) {
        return result;
    }
    // An issuer record that does not deliver leaves account untouched, possibly with result 0, so
    // the caller has to look at lastSW too.
    if (ReadField(ifd, 1, kIssuerRecordField, issuer, result)) {
        ReadField(ifd, 3, kAccountField, account, result);
    }
    return result;
}

std::int32_t FISC_ReadCardInfo(IfdContext& ifd, std::string& primaryAccount,
                               std::string& selectedAccount, std::string& issuerId,
                               std::string& issuerInfo, int accountIndex, int* delivered) {
    int count = 0;
    // Every exit goes through this lambda, so delivered is set on early returns too, including 0
    // when the select fails.
    const auto done = [&](std::int32_t result) {
        if (delivered != nullptr) {
            *delivered = count;
        }
        return result;
    };
    std::int32_t result = SelectIntoLastSW(ifd, kIssuerFile);
    if (result != 0) {
        return done(result);
    }
    if (!ReadField(ifd, 1, kIssuerIdField, issuerId, result)) {
        return done(result);
    }
    ++count;
    std::string info;
    // Read without ReadField because the raw bytes are needed for the hexadecimal form. The text
    // taken from them serves just as the delivery test; it would end at the first zero byte, while
    // issuerInfo gets all 30 bytes.
    const CardExchange infoRead = ReadRecord(ifd, 2);
    result = infoRead.result;
    MarkUndelivered(ifd, infoRead, kIssuerInfoField);
    if (!TakeField(infoRead, kIssuerInfoField, info)) {
        return done(result);
    }
    ++count;
    issuerInfo = HexOfField(infoRead, kIssuerInfoWidth);
    if (!ReadField(ifd, 3, kAccountField, primaryAccount, result)) {
        return done(result);
    }
    ++count;
    // The sum is cut to 8 bits before the range test: index 1 gives record 3 and 8 gives record
    // 10, while 0 (record 2), 9 (record 11) and 255 (257, cut to 1) fall back to record 3.
    std::uint8_t selected = static_cast<std::uint8_t>(accountIndex + 2);
    if (selected < kFirstAccountRecord || selected > kLastAccountRecord) {
        selected = kFirstAccountRecord;
    }
    // When the selection is record 3, that record is read a second time and counted again, so a
    // full run gives 4 for any index.
    if (ReadField(ifd, selected, kAccountField, selectedAccount, result)) {
        ++count;
    }
    return done(result);
}

bool IsUnusedAccountRecord(const std::string& text) {
    return IsEmptyEntry(text, kAccountWidth);
}

std::int32_t FISC_ListAccounts(IfdContext& ifd, std::vector<std::string>& accounts,
                               std::vector<int>* records) {
    const std::int32_t result = SelectIntoLastSW(ifd, kIssuerFile);
    if (result != 0) {
        return result;
    }
    // The list is appended to, and an account already in it when the call starts also makes a read
    // that does not deliver count as 0.
    return ListEntries(ifd, {kFirstAccountRecord, kLastAccountRecord, kAccountField, true},
                       accounts, records);
}

std::int32_t FISC_ListRecords1002(IfdContext& ifd, std::vector<std::string>& entries) {
    const std::int32_t result = SelectIntoLastSW(ifd, kAgreedFile);
    // Stops on the status word as well as on the result, so a refused select returns 0 with
    // nothing appended; lastSW tells that apart from a file without agreed accounts.
    if (result != 0 || ifd.lastSW != kCardOk) {
        return result;
    }
    return ListEntries(ifd, {1, 8, kAgreedField, false}, entries);
}
