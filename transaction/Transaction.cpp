/*
 * Runs a card transaction as a chain of steps that share one form. RunSteps stops at the first
 * non-zero result and turns an exception into a code. The card read fills the issuer and account
 * fields; the write step lays out a record, has the card sign it and puts the serial number and
 * TAC into SNUM and TSAC; the seal encrypts the message built from the completed form. The order
 * matters because later steps use what earlier ones put into the form. The last status word stays
 * in sw, and failure texts stay in pinError and writeError.
 */
#include "transaction/Transaction.h"

#include <cstdio>

#include "base/DebugOutput.h"
#include "crypto/CryptUtil.h"
#include "crypto/CryptoBytes.h"
#include "reader/FiscCard.h"
#include "reader/IfdReader.h"
#include "session/ResultCodes.h"
#include "transaction/MessageLayouts.h"

namespace {

constexpr std::size_t kSnumOffset = 1;
constexpr std::size_t kSnumWidth = 8;
// Ahead of the TAC lie one byte that is not used here, the serial at 1 to 8, and two length digits
// at 9 and 10.
constexpr std::size_t kTacOffset = 11;
constexpr std::size_t kLongestTac = 31;
constexpr int kCardReadRecords = 4;

// The selected record of the card read, as FISC_ReadCardInfo takes it: the digits of the text
// read without overflow; an index whose record lies outside 3 to 10 reads record 3.
int SelectedIndex(std::string_view accountIndex) {
    const long long index = message::ReadLeadingInteger(accountIndex);
    // An index of 8 is kept, while 0 and 9 both fall back to 1.
    return index >= 1 && index <= 8 ? static_cast<int>(index) : 1;
}

void EmptyIdentity(CardIdentity& block) {
    block.IssuerId.clear();
    block.IssuerAccount.clear();
    block.OutAccount.clear();
    block.IssuerRemark.clear();
}

// Whether a debit account names no account, judged as the account list judges the card's records
// (which end at their first zero byte).
bool NamesNoAccount(std::string_view account) {
    return IsUnusedAccountRecord(std::string(account.substr(0, account.find('\0'))));
}

std::string Formatted(const char* format, std::uint32_t first, std::uint32_t second = 0) {
    std::array<char, 128> text{};
    // Callers whose format has one conversion still pass both values here, as snprintf ignores
    // surplus arguments. A text over 127 characters is cut.
    std::snprintf(text.data(), text.size(), format, first, second);
    return text.data();
}

}  // namespace

CTransaction::CTransaction(IfdContext* ifd) : CTransaction(ifd, GetBuildSettings()) {}

// Only the address of the settings is kept, so they must outlive the object; the context is not
// owned either.
CTransaction::CTransaction(IfdContext* ifd, const BuildSettings& settings)
    : ifd(ifd), settings_(&settings) {}

std::int32_t CTransaction::RunSteps(std::initializer_list<Step> steps) {
    try {
        for (const Step& step : steps) {
            const std::int32_t result = step();
            if (result != 0) {
                return result;
            }
        }
        return 0;
    } catch (...) {
        return rc::kException;
    }
}

bool CTransaction::IsPinGiven(std::string_view pin) {
    return !pin.empty() && pin != "null";
}

std::int32_t CTransaction::VerifyPIN(const SecretString& pin) {
    try {
        // A skipped check counts as success and leaves sw and pinError as they were.
        if (!IsPinGiven(pin)) {
            return 0;
        }
        std::uint32_t status = 0;
        std::int32_t result = IFD_VerifyPIN(*ifd, pin, status);
        sw = static_cast<std::int32_t>(status);
        // A failed call keeps its own code; the card's status word decides only when the call
        // itself succeeded.
        if (result == 0 && status != kCardOk) {
            result = rc::CardStatusResult(status);
        }
        if (result != 0) {
            pinError = "Verify PIN failed, return code is [" + std::to_string(result) + "]";
            OutputDebugStringA(pinError.c_str());
        }
        return result;
    } catch (...) {
        return rc::kException;
    }
}

std::int32_t CTransaction::ReadCardData(CardIdentity& block, std::string_view accountIndex) {
    bool selectedUsed = false;
    return ReadCardData(block, accountIndex, selectedUsed);
}

std::int32_t CTransaction::ReadCardData(CardIdentity& block, std::string_view accountIndex,
                                        bool& selectedUsed) {
    selectedUsed = false;
    try {
        std::string primary;
        std::string selected;
        std::string issuerId;
        std::string remark;
        int delivered = 0;
        const std::int32_t called = FISC_ReadCardInfo(*ifd, primary, selected, issuerId, remark,
                                                      SelectedIndex(accountIndex), &delivered);
        sw = static_cast<std::int32_t>(ifd->lastSW);
        std::int32_t result = called;
        // Status 0 passes this test so that it ends as 8800 below, while a refusal such as 6A82
        // becomes the result itself.
        const bool answered = ifd->lastSW == kCardOk || ifd->lastSW == 0;
        if (result == 0 && !answered) {
            result = static_cast<std::int32_t>(ifd->lastSW);
        }
        // A record that did not deliver its field, or no status word at all.
        if (result == 0 && (delivered < kCardReadRecords || ifd->lastSW != kCardOk)) {
            result = rc::kAccountListUnreadable;
        }
        if (result == 0) {
            block.IssuerId = issuerId;
            block.IssuerRemark = remark;
            block.IssuerAccount = primary;
            selectedUsed = !IsUnusedAccountRecord(selected);
            if (selectedUsed) {
                block.OutAccount = selected;
            }
        }
        // The form may still hold the identity of an earlier read; emptying it keeps those
        // accounts from being taken for this card's.
        if (result != 0) {
            EmptyIdentity(block);
        }
        return result;
    } catch (...) {
        return rc::kException;
    }
}

bool CTransaction::ParseSNUMTAC(std::span<const std::uint8_t> response, std::string& snum,
                                std::string& tac) const {
    // The size is tested first, so bytes 9 and 10 exist when they are read.
    if (response.size() < kTacOffset || response[9] > 15 || response[10] > 15) {
        return false;
    }
    // The two bytes are the hex digits of the length: 0 and 8 give 8, so at least 19 bytes are
    // needed; 1 and 15 give 31, the longest accepted. Surplus bytes after the TAC are ignored.
    const std::size_t length = 16u * response[9] + response[10];
    if (length == 0 || length > kLongestTac || response.size() < kTacOffset + length) {
        return false;
    }
    const auto serial = response.subspan(kSnumOffset, kSnumWidth);
    std::string serialText(serial.begin(), serial.end());
    // A serial with fewer than eight characters ends at its first zero byte.
    snum = serialText.substr(0, serialText.find('\0'));
    std::string digits;
    for (const std::uint8_t byte : response.subspan(kTacOffset, length)) {
        // Room for two digits and the terminator; a TAC of 8 bytes becomes 16 uppercase
        // characters.
        std::array<char, 3> hex{};
        std::snprintf(hex.data(), hex.size(), "%02X", byte);
        digits += hex.data();
    }
    tac = digits;
    return true;
}

std::int32_t CTransaction::WriteFailed(WriteFailureText failureText, std::int32_t callResult) {
    const auto status = static_cast<std::uint32_t>(sw);
    switch (failureText) {
        case WriteFailureText::Plain:
            writeError =
                Formatted("Call FISC_WriteRecordWithSNUMTAC failed, return code [%08X]\n", status);
            break;
        case WriteFailureText::AccountSetting:
            writeError = Formatted(
                "Call FISC_WriteRecordWithSNUMTAC failed in AccountSetting, return code [%08X]\n",
                status);
            break;
        case WriteFailureText::TransferPhone:
            writeError = Formatted(
                "Call FISC_WriteRecordWithSNUMTAC failed, return code [%08X], SW12 [%08X]\n",
                static_cast<std::uint32_t>(callResult), status);
            OutputDebugStringA(writeError.c_str());
            break;
    }
    // The code is the same for a failed call, a refusing status word and an answer that cannot be
    // split, so callers must look at sw and writeError for the cause.
    return rc::kMalformedCardAnswer;
}

std::int32_t CTransaction::WriteRecord(transactionForm& form, const record::Layout& layout,
                                       const record::SlotValues& slots,
                                       WriteFailureText failureText) {
    // This check and the next come before the card call, so a refusal leaves sw, writeError, SNUM
    // and TSAC unchanged.
    const auto laidOut = record::LayOut(layout, form, slots);
    if (!laidOut) {
        return rc::kException;
    }
    if (NamesNoAccount(slots.debitAccount)) {
        return rc::kAccountListUnreadable;
    }
    std::vector<std::uint8_t> response;
    std::uint32_t status = 0;
    const std::int32_t called =
        FISC_WriteRecordWithSNUMTAC(*ifd, p1p2[0], p1p2[1], *laidOut, response, status);
    sw = static_cast<std::int32_t>(status);
    // The parse comes last and runs only after a good status, so a refused write does not replace
    // SNUM or TSAC.
    if (called != 0 || status != kCardOk || !ParseSNUMTAC(response, form.SNUM, form.TSAC)) {
        return WriteFailed(failureText, called);
    }
    return 0;
}

std::int32_t CTransaction::Seal(MessageBuilder builder, const transactionForm& form,
                                std::string& output) const {
    const SecretString message = builder(form);
    // A zero byte carried in from a form value ends the operation with 99 before anything is
    // encrypted.
    if (message.view().find('\0') != std::string_view::npos) {
        return rc::kException;
    }
    const CCryptUtil crypt(*settings_);
    std::string sealed = crypt.EncryptEnvelope(message);
    if (sealed.empty()) {
        return rc::kException;
    }
    output = std::move(sealed);
    return 0;
}
