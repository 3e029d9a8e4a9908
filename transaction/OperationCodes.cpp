/*
 * Translates the codes of an operation into the codes for records and messages, and composes tax
 * bill numbers. The translations are exact, case-sensitive searches in small constant tables, and
 * an unknown code gives an empty optional, which the caller must handle. Codes found in these
 * tables are views of string literals and stay valid, while BankOf returns a view into the
 * caller's text. The functions keep no state and can be called in any order.
 */
#include "transaction/OperationCodes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "transaction/FormFormatting.h"
#include "transaction/MessageLayouts.h"

namespace codes {
namespace {

using Row = std::pair<std::string_view, std::string_view>;

// The kinds both tables of a plain transfer share.
constexpr std::array<Row, 9> kTransferKinds{{
    {"P014A1", "2580"},
    {"P014A2", "2580"},
    {"P014A8", "2580"},
    {"G004A2", "2583"},
    {"G004A4", "2583"},
    {"G103E9", "2583"},
    {"G103EA", "2583"},
    {"I03533", "2582"},
    {"I03537", "2582"},
}};

constexpr std::array<Row, 5> kPhoneKinds{{
    {"P014AL", "2581"},
    {"YEBB11", "2521"},
    {"YEBB01", "2522"},
    {"YEBB21", "2523"},
    {"YEBB31", "2524"},
}};

constexpr std::array<Row, 7> kPaymentKinds{{
    {"P014A5", "2580"},
    {"P014A6", "2580"},
    {"P014A9", "2580"},
    {"P014AA", "2581"},
    {"P014AB", "2581"},
    {"P014AC", "2581"},
    {"P014AD", "2581"},
}};

constexpr std::array<Row, 4> kAccountServiceKinds{{
    {"P116A1", "2584"},
    {"P116A2", "2584"},
    {"D38713", "2584"},
    {"P116A4", "2581"},
}};

constexpr std::array<Row, 3> kAccountSettingKinds{{
    {"P116A3", "2581"},
    {"P116A5", "2581"},
    {"P116A6", "2581"},
}};

// These are the kinds of kPaymentKinds except P014A6, whose message composes its account from the
// power fee fields. A new payment kind has to be considered for both tables.
constexpr std::array<std::string_view, 6> kBillNumberKinds{"P014A5", "P014AB", "P014A9",
                                                           "P014AA", "P014AC", "P014AD"};

template <std::size_t N>
std::optional<std::string_view> Lookup(const std::array<Row, N>& table, std::string_view key) {
    const auto row =
        std::find_if(table.begin(), table.end(), [key](const Row& r) { return r.first == key; });
    return row != table.end() ? std::optional(row->second) : std::nullopt;
}

std::string MessageCode(std::string_view code) {
    // "P014A1" becomes "MSGP014A1U".
    return "MSG" + std::string(code) + "U";
}

constexpr std::size_t kBillNumberWidth = 16;
constexpr std::size_t kLongestPlainBillNumber = 8;
constexpr long long kFirstIdTaxType = 15000;
constexpr long long kLastIdTaxType = 15999;

void PadWithSpaces(std::string& text) {
    if (text.size() < kBillNumberWidth) {
        text.append(kBillNumberWidth - text.size(), ' ');
    }
}

}  // namespace

std::string_view BankOf(std::string_view text) {
    // A text shorter than three characters comes back whole, and an empty one as empty, without an
    // exception.
    return text.substr(0, 3);
}

std::string_view BankPairCode(std::string_view cardBank, std::string_view otherBank,
                              const BankPairCodes& table) {
    const bool ownCard = cardBank == kOwnBank;
    const bool ownOther = otherBank == kOwnBank;
    if (ownCard) {
        return ownOther ? table.ownToOwn : table.ownToOther;
    }
    if (ownOther) {
        return table.otherToOwn;
    }
    // Reached only when neither bank is the own one, so sameBank means two equal foreign banks;
    // own to own has been answered above.
    return cardBank == otherBank ? table.sameBank : table.otherToOther;
}

std::optional<std::string_view> TransferRecordCode(std::string_view tacId) {
    // Kept out of kTransferKinds because TransferMessageCode searches that table too: as a message
    // code this kind stays "MSGP014AIU".
    if (tacId == "P014AI") {
        return "2581";
    }
    return Lookup(kTransferKinds, tacId);
}

std::string TransferMessageCode(std::string_view tacId) {
    const long long number = message::ReadLeadingInteger(tacId);
    // In the range the code is rebuilt from the number, so "2521X" gives "MSG2521U". A code that
    // starts with a letter reads as 0 and is wrapped whole.
    std::string code =
        number >= 2521 && number <= 2524 ? MessageCode(std::to_string(number)) : MessageCode(tacId);
    // A kind in the table replaces the wrapped code with the bare one: "P014A1" ends as "2580",
    // not "MSG2580U". The table's keys are all six characters long, so other lengths need no
    // search.
    if (tacId.size() == 6) {
        if (const auto kind = Lookup(kTransferKinds, tacId)) {
            code = *kind;
        }
    }
    return code;
}

std::string BankCodeMessageCode(std::string_view code) {
    // The reverse of one row of kPhoneKinds, for this code only; "2521" gives "MSG2521U".
    return code == "2522" ? "YEBB01" : MessageCode(code);
}

std::optional<std::string_view> PhoneTransferCode(std::string_view pCode) {
    return Lookup(kPhoneKinds, pCode);
}

std::optional<std::string_view> PaymentCode(std::string_view tacId) {
    return Lookup(kPaymentKinds, tacId);
}

bool PaymentNeedsBillNumber(std::string_view tacId) {
    return std::find(kBillNumberKinds.begin(), kBillNumberKinds.end(), tacId) !=
           kBillNumberKinds.end();
}

std::optional<std::string_view> AccountServiceCode(std::string_view tacId) {
    return Lookup(kAccountServiceKinds, tacId);
}

std::optional<std::string_view> AccountSettingCode(std::string_view tacId) {
    return Lookup(kAccountSettingKinds, tacId);
}

std::string TaxBillNumber(std::string_view cardBank, std::string_view taxType,
                          std::string billNumber, std::string_view taxUnit) {
    const long long kind = message::ReadLeadingInteger(taxType);
    // Outside 15000 to 15999 the number gets no prefix, only spaces on the right up to 16
    // characters; a longer one is returned uncut.
    if (kind < kFirstIdTaxType || kind > kLastIdTaxType) {
        PadWithSpaces(billNumber);
        return billNumber;
    }
    // A card of the own bank puts the tax unit in front, any other card five zeros.
    const std::string prefix = cardBank == kOwnBank ? std::string(taxUnit) : "00000";
    // Up to 8 characters are taken as they are: with another bank's card "12345678" gives
    // "0000012345678" and three spaces.
    if (billNumber.size() <= kLongestPlainBillNumber) {
        std::string number = prefix + billNumber;
        PadWithSpaces(number);
        return number;
    }
    // A longer number is treated as an identity number, whose letter becomes two digits:
    // "A123456789" turns into 11 characters. Five zeros in front make 16; with the own bank's
    // card, a three-character tax unit and the two spaces also make 16.
    ConvertIdLeadingLetter(billNumber);
    return cardBank == kOwnBank ? prefix + billNumber + "  " : prefix + billNumber;
}

}  // namespace codes
