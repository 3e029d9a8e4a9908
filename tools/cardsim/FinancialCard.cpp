/*
 * Simulates a chip card that answers command bytes with data and a two-byte status word. Process
 * is the way in: it lets Answer pick the handler by instruction byte, applies the short-answer
 * fault and logs the exchange. The handlers share a session (selected application, current file,
 * verified PIN) that each power change or reset clears, and lasting state (PIN block, tries left,
 * next serial) that survives it. Reading a record therefore takes a fixed order: select the
 * application, select the file, read.
 */
#include "cardsim/FinancialCard.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace cardsim {
namespace {

constexpr std::uint16_t kOk = 0x9000;
constexpr std::uint16_t kWrongLength = 0x6700;
constexpr std::uint16_t kSecurityNotSatisfied = 0x6982;
constexpr std::uint16_t kConditionsNotSatisfied = 0x6985;
constexpr std::uint16_t kNoCurrentFile = 0x6986;
constexpr std::uint16_t kFileNotFound = 0x6A82;
constexpr std::uint16_t kRecordNotFound = 0x6A83;
constexpr std::uint16_t kWrongParameters = 0x6A86;
constexpr std::uint16_t kWrongPin = 0x6608;
constexpr std::uint16_t kPinBlocked = 0x6620;
constexpr std::uint16_t kUnknownInstruction = 0x6D00;
constexpr std::uint16_t kUnknownClass = 0x6E00;

constexpr std::uint16_t kIssuerFile = 0x1001;
constexpr std::uint16_t kAgreedFile = 0x1002;
constexpr std::uint16_t kPinFile = 0x00C2;
constexpr std::size_t kAccountWidth = 16;
constexpr std::size_t kAgreedWidth = 24;
constexpr std::size_t kRecordsPerFile = 8;

const Bytes kApplication{0xA0, 0x00, 0x00, 0x01, 0x72, 0x95, 0x00, 0x01};

// High byte first: 0x6A83 is sent as 6A 83.
Bytes Status(std::uint16_t sw) {
    return {static_cast<std::uint8_t>(sw >> 8), static_cast<std::uint8_t>(sw & 0xFF)};
}

Bytes WithStatus(Bytes data, std::uint16_t sw) {
    const Bytes status = Status(sw);
    data.insert(data.end(), status.begin(), status.end());
    return data;
}

// Pads on the right and cuts text that is too long. An empty text gives width fill characters,
// which is how a record without an account looks.
Bytes FixedText(const std::string& text, std::size_t width, char fill) {
    Bytes bytes(width, static_cast<std::uint8_t>(fill));
    std::copy_n(text.begin(), std::min(text.size(), width), bytes.begin());
    return bytes;
}

// The data of a command with Lc: bytes 5 to 5 + Lc, when the command holds them.
std::optional<std::span<const std::uint8_t>> CommandData(std::span<const std::uint8_t> command) {
    // The size is tested before the length byte is read. Bytes after the data are allowed, such as
    // an expected length; a handler that cares checks the total itself. The span points into the
    // command and lives no longer than it.
    if (command.size() < 5 || command.size() < 5u + command[4]) {
        return std::nullopt;
    }
    return command.subspan(5, command[4]);
}

}  // namespace

// Packs two digits into a byte and fills up with F: "123456" becomes 12 34 56 FF FF FF FF FF. A
// PIN of odd length shares a byte with the filler, so "12345" ends in 5F. Digits past the
// sixteenth are dropped.
Bytes PinBlockOf(const std::string& pin) {
    std::string digits(16, 'F');
    std::copy_n(pin.begin(), std::min<std::size_t>(pin.size(), 16), digits.begin());
    Bytes block(8);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(std::stoul(digits.substr(i * 2, 2), nullptr, 16));
    }
    return block;
}

// The later initialisers read profile_, because the parameter has been moved from. This needs
// profile_ to be declared ahead of them in the class, since members are initialised in order of
// declaration.
FinancialCard::FinancialCard(CardProfile profile)
    : profile_(std::move(profile)),
      pinBlock_(PinBlockOf(profile_.pin)),
      triesLeft_(profile_.pinTries),
      nextSerial_(profile_.firstSerial) {
    // The write answer carries the length as two half bytes, and 0F 0F is 255.
    if (profile_.tacLength > 255) {
        throw std::invalid_argument("FinancialCard: a TAC of at most 255 bytes");
    }
}

const Bytes& FinancialCard::Atr() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Bytes atr{0x3B, 0x81, 0x80, 0x01, 0x80, 0x80};
    return atr;
}

// Leaves the tries, the PIN block and the serial alone: a blocked card stays blocked after a
// reset, and serials are not handed out twice.
void FinancialCard::ClearSession() {
    applicationSelected_ = false;
    currentFile_.reset();
    pinVerified_ = false;
}

void FinancialCard::PowerOn() {
    ClearSession();
    events_.push_back({CardEvent::Kind::PowerOn, {}, {}});
}

void FinancialCard::PowerOff() {
    ClearSession();
    events_.push_back({CardEvent::Kind::PowerOff, {}, {}});
}

void FinancialCard::Reset() {
    ClearSession();
    events_.push_back({CardEvent::Kind::Reset, {}, {}});
}

// Returns copies in the order they were sent and passes over the power and reset events.
std::vector<Bytes> FinancialCard::Commands() const {
    std::vector<Bytes> commands;
    for (const CardEvent& event : events_) {
        if (event.kind == CardEvent::Kind::Command) {
            commands.push_back(event.command);
        }
    }
    return commands;
}

Bytes FinancialCard::Process(std::span<const std::uint8_t> command) {
    Bytes answer = Answer(command);
    if (profile_.faults.shortAnswerTo != 0 && command.size() >= 2 &&
        command[1] == profile_.faults.shortAnswerTo) {
        // Cut after the command has been carried out, so its effects remain: a write answered this
        // way has still used up its serial. The log keeps the shortened answer, as the reader
        // received it.
        answer.resize(1);
    }
    events_.push_back({CardEvent::Kind::Command, Bytes(command.begin(), command.end()), answer});
    return answer;
}

Bytes FinancialCard::Answer(std::span<const std::uint8_t> command) {
    // Ensures that the four header bytes read below exist. Handlers that expect data check for the
    // rest through CommandData.
    if (command.size() < 4) {
        return Status(kWrongLength);
    }
    if (command[0] != 0x00) {
        return Status(kUnknownClass);
    }
    switch (command[1]) {
        case 0xA4:
            return Select(command);
        case 0xB2:
            // The fourth byte has to be 04 for the third to be taken as the record number.
            if (command[3] != 0x04) {
                return Status(kWrongParameters);
            }
            return ReadRecord(command[2]);
        case 0x20:
            return Verify(command);
        case 0xD2:
            return WritePinRecord(command);
        case 0xE2:
            return WriteWithSerial(command);
        default:
            return Status(kUnknownInstruction);
    }
}

// Selects the application by its full name (third byte 04) or a file by its two-byte number (third
// byte 02). A failed selection changes nothing, so the file selected before stays current.
Bytes FinancialCard::Select(std::span<const std::uint8_t> command) {
    const auto data = CommandData(command);
    if (!data) {
        return Status(kWrongLength);
    }
    if (command[2] == 0x04) {
        if (!std::equal(data->begin(), data->end(), kApplication.begin(), kApplication.end())) {
            return Status(kFileNotFound);
        }
        applicationSelected_ = true;
        // Choosing the application again drops the current file, but a verified PIN stays
        // verified.
        currentFile_.reset();
        return Status(kOk);
    }
    if (command[2] != 0x02 || data->size() != 2) {
        return Status(kWrongParameters);
    }
    if (!applicationSelected_) {
        return Status(kConditionsNotSatisfied);
    }
    // The high byte comes first: 10 01 gives 0x1001.
    const auto file = static_cast<std::uint16_t>((*data)[0] << 8 | (*data)[1]);
    const bool exists =
        file == kIssuerFile || file == kPinFile || (file == kAgreedFile && profile_.hasAgreedFile);
    if (!exists) {
        return Status(kFileNotFound);
    }
    currentFile_ = file;
    return Status(kOk);
}

// Handles 1002 separately and treats another file as 1001; ReadRecord has turned the PIN file away
// before. An account slot without an entry still exists and reads as zeros, while a number past
// the last slot gives nothing.
std::optional<Bytes> FinancialCard::RecordContent(std::uint16_t file, std::uint8_t record) const {
    // Must come before the indexes below, where record - 1u would wrap round for record 0.
    if (record < 1) {
        return std::nullopt;
    }
    if (file == kAgreedFile) {
        if (record > kRecordsPerFile) {
            return std::nullopt;
        }
        const std::size_t index = record - 1u;
        return FixedText(
            index < profile_.agreedAccounts.size() ? profile_.agreedAccounts[index] : "",
            kAgreedWidth, '0');
    }
    if (record == 1) {
        return FixedText(profile_.issuerId, kAccountWidth, '\0');
    }
    if (record == 2) {
        return profile_.issuerInfo;
    }
    if (record > 2 + kRecordsPerFile) {
        return std::nullopt;
    }
    // Accounts follow the two issuer records: record 3 is accounts[0] and record 10 the eighth
    // slot.
    const std::size_t index = record - 3u;
    return FixedText(index < profile_.accounts.size() ? profile_.accounts[index] : "",
                     kAccountWidth, '0');
}

Bytes FinancialCard::ReadRecord(std::uint8_t record) const {
    // No file yet and a protected file are told apart by status; the PIN file can be selected for
    // writing but is not read out.
    if (!currentFile_) {
        return Status(kNoCurrentFile);
    }
    if (*currentFile_ == kPinFile) {
        return Status(kSecurityNotSatisfied);
    }
    const std::optional<Bytes> content = RecordContent(*currentFile_, record);
    if (!content) {
        return Status(kRecordNotFound);
    }
    // Record head: the record number and the length of the content.
    Bytes data{record, static_cast<std::uint8_t>(content->size())};
    data.insert(data.end(), content->begin(), content->end());
    // The fault's value for "none", 0, matches no record here, since record 0 has been refused
    // already. With the fault on record 3 the answer is 03 10 30 30 90 00: a length of 16, but two
    // bytes of content.
    if (*currentFile_ == kIssuerFile && record == profile_.faults.shortRecord) {
        data.resize(std::min<std::size_t>(data.size(), 4));  // the head still tells the whole
    }
    return WithStatus(std::move(data), kOk);
}

Bytes FinancialCard::Verify(std::span<const std::uint8_t> command) {
    const auto data = CommandData(command);
    if (!data || data->size() != pinBlock_.size()) {
        return Status(kWrongLength);
    }
    if (command[2] != 0x00 || command[3] != 0x10) {
        return Status(kWrongParameters);
    }
    // Checked before the comparison, so on a blocked card the right PIN is refused too and the
    // count falls no further.
    if (Blocked()) {
        return Status(kPinBlocked);
    }
    if (std::equal(data->begin(), data->end(), pinBlock_.begin(), pinBlock_.end())) {
        triesLeft_ = profile_.pinTries;
        pinVerified_ = true;
        return Status(kOk);
    }
    // A wrong PIN also takes back an earlier verification. With three tries the answers are 6608,
    // 6608 and 6620, and a right PIN in between restores the full count.
    pinVerified_ = false;
    --triesLeft_;
    return Status(Blocked() ? kPinBlocked : kWrongPin);
}

// Changes the PIN, which takes a verified old PIN and the PIN file as the current file. The new
// block has the same size as the old one, which Verify relies on, and it counts from the next
// Verify on; the PIN in the profile stays as it was.
Bytes FinancialCard::WritePinRecord(std::span<const std::uint8_t> command) {
    const auto data = CommandData(command);
    if (!data || data->size() != pinBlock_.size()) {
        return Status(kWrongLength);
    }
    if (command[2] != 0x01 || command[3] != 0x04) {
        return Status(kWrongParameters);
    }
    // An empty currentFile_ is unequal to the number too, so this also covers a session without a
    // selected file.
    if (currentFile_ != kPinFile) {
        return Status(kNoCurrentFile);
    }
    if (!pinVerified_) {
        return Status(kSecurityNotSatisfied);
    }
    pinBlock_.assign(data->begin(), data->end());
    triesLeft_ = profile_.pinTries;
    return Status(kOk);
}

Bytes FinancialCard::WriteWithSerial(std::span<const std::uint8_t> command) {
    const auto record = CommandData(command);
    // Five bytes of header and length, the record, and one byte after it: a record of 10 bytes
    // needs a command of 16.
    if (!record || record->empty() || command.size() != 6u + record->size()) {
        return Status(kWrongLength);
    }
    if (profile_.faults.refuseWrite != 0) {
        return Status(profile_.faults.refuseWrite);
    }
    if (profile_.writeNeedsPin && !pinVerified_) {
        return Status(kSecurityNotSatisfied);
    }
    // Taken after the checks above, so a refused write uses no serial and the next accepted one
    // follows without a gap.
    const std::uint32_t serial = nextSerial_++;
    const std::string serialText = SerialText(serial);
    const Bytes tac = ComputeTac(serial, *record);
    Bytes answer{0x00};
    answer.insert(answer.end(), serialText.begin(), serialText.end());
    if (profile_.faults.malformedWriteAnswer) {
        // Announces 255 bytes whatever the real length, so with the usual 8 the reader finds fewer
        // bytes than it was told.
        answer.push_back(0x0F);
        answer.push_back(0x0F);
    } else {
        // Each byte carries four bits of the length: 8 is sent as 00 08, 20 as 01 04.
        answer.push_back(static_cast<std::uint8_t>(tac.size() >> 4));
        answer.push_back(static_cast<std::uint8_t>(tac.size() & 0x0F));
    }
    answer.insert(answer.end(), tac.begin(), tac.end());
    return WithStatus(std::move(answer), kOk);
}

std::string FinancialCard::SerialText(std::uint32_t serial) {
    std::array<char, 16> text{};
    // The remainder keeps the text to exactly eight digits: 1001 gives "00001001", and 100000001
    // starts over as "00000001".
    std::snprintf(text.data(), text.size(), "%08u", serial % 100000000u);
    return text.data();
}

// Computes an HMAC-SHA1 over the eight serial digits followed by the record. The answer carries
// the same digits, so whoever holds the key and the record can compute the value again.
Bytes FinancialCard::ComputeTac(std::uint32_t serial, std::span<const std::uint8_t> record) const {
    const std::string serialText = SerialText(serial);
    Bytes message(serialText.begin(), serialText.end());
    message.insert(message.end(), record.begin(), record.end());
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> mac{};
    unsigned length = 0;
    if (HMAC(EVP_sha1(), profile_.tacKey.data(), static_cast<int>(profile_.tacKey.size()),
             message.data(), message.size(), mac.data(), &length) == nullptr) {
        throw std::runtime_error("FinancialCard: HMAC-SHA1 failed");
    }
    // Longer TACs repeat the MAC; the card's TAC is at most 255 bytes.
    Bytes tac(profile_.tacLength);
    for (std::size_t i = 0; i < tac.size(); ++i) {
        // The MAC has 20 bytes. A TAC of 8 takes the first eight; one of 25 takes the whole MAC
        // and then its first five bytes again.
        tac[i] = mac[i % length];
    }
    return tac;
}

}  // namespace cardsim
