#pragma once

#include <optional>
#include <string>
#include <string_view>

// The transaction codes the transfer and payment operations choose, and the bill number of a
// tax payment: tables of exact texts.
namespace codes {

// The service's own institution among the bank codes.
inline constexpr std::string_view kOwnBank = "700";

// The first three characters of an issuer id or a bank field.
std::string_view BankOf(std::string_view text);

// The codes of a pair of banks: the card's (A) and the other party's (B).
struct BankPairCodes {
    std::string_view ownToOther;    // A "700", B not
    std::string_view otherToOwn;    // B "700", A not
    std::string_view sameBank;      // A equal to B, not "700"
    std::string_view ownToOwn;      // both "700"
    std::string_view otherToOther;  // neither "700", different
};
inline constexpr BankPairCodes kTransferPairs{"2521", "2522", "2523", "2920", "2524"};
inline constexpr BankPairCodes kWideFeePairs{"2561", "2562", "2563", "2563", "2564"};
std::string_view BankPairCode(std::string_view cardBank, std::string_view otherBank,
                              const BankPairCodes& table);

// The record code of a plain transfer by its TAC_ID; none leaves TXCode as it is.
std::optional<std::string_view> TransferRecordCode(std::string_view tacId);
// The message's TXCode of a plain transfer, after the write.
std::string TransferMessageCode(std::string_view tacId);
// The message's TXCode of a transfer by bank code, by its bank-pair code.
std::string BankCodeMessageCode(std::string_view code);
// The record code of a transfer to a mobile number by its P_CODE; none for a kind it lacks.
std::optional<std::string_view> PhoneTransferCode(std::string_view pCode);

// The record code of a postal payment by its kind; none leaves TXCode as it is.
std::optional<std::string_view> PaymentCode(std::string_view tacId);
// Whether the kind of postal payment needs a bill number in CancelNumber.
bool PaymentNeedsBillNumber(std::string_view tacId);

// The record code of an account service by its kind; none: four zero bytes, TXCode as it is.
std::optional<std::string_view> AccountServiceCode(std::string_view tacId);
// The code of an account setting by its kind; none for a kind it does not support.
std::optional<std::string_view> AccountSettingCode(std::string_view tacId);

// The bill number of a tax payment as the record and the message carry it.
std::string TaxBillNumber(std::string_view cardBank, std::string_view taxType,
                          std::string billNumber, std::string_view taxUnit);

}  // namespace codes
