#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/TransactionForm.h"

// The decrypted parameters of the current encrypted request. Each request value is the
// hexadecimal text of an AES-256-CBC ciphertext: the IV parameter under NEWAES and FixedAesIV,
// its plaintext being the request IV; the others under NEWBHO and the request IV.
//
// Every variant takes the IV parameter first and then the other values in request order, starts
// by emptying the record (its form, texts, lists and request IV), decrypts, cuts the texts into
// form fields and lists and copies the fields into the given form through CopyToForm. Results:
// 0 done; 9815 the IV parameter did not decrypt; 9830 (account list) or 9899 (the others) a
// value that could not be cut into fields. On failure the given form is left as it was.
class RequestRecord {
public:
    // Request values 6 (the IV), 1 to 5, 7 to 9.
    using TransferPieces = std::array<std::string_view, 9>;
    // Request values 2 (the IV), 1, 3 and 4.
    using AccountListPieces = std::array<std::string_view, 4>;
    // Request values 1 (the IV) and 2 to 6; bonding also 7.
    using ApplicationPieces = std::array<std::string_view, 6>;
    using BondingPieces = std::array<std::string_view, 7>;

    // "Transfer_V2", "Transfer_V3", "PublicDonation": bank-list updates, reader block, session
    // id, terminal block, P_CODE, agreed list*, common list*, amount limits*.
    std::int32_t DecryptTransfer(const TransferPieces& pieces, transactionForm& form);
    // "TransferPhone": as a transfer to value 5, then amount limits*, mobile block, count of
    // preferential transfers ("null" gives "0").
    std::int32_t DecryptPhoneTransfer(const TransferPieces& pieces, transactionForm& form);
    // "CommACCT_Set", "CommACCT_Add": bank-list updates, account list*, maximum count. Touches no
    // form.
    std::int32_t DecryptAccountList(const AccountListPieces& pieces);
    // "OlmarAppCert", "CardLess_Reset", "CardLess_Apply": reader block, session id, terminal
    // block, P_CODE, TAC_ID*.
    std::int32_t DecryptApplication(const ApplicationPieces& pieces, transactionForm& form);
    // "BondingDevice_Apply": as an application, then the identity number into CustomerId.
    std::int32_t DecryptBonding(const BondingPieces& pieces, transactionForm& form);
    // (* a value that is exactly "null" is not decrypted and gives an empty text.)

    // The parse steps of the transfer variants, then CopyToForm.
    void ApplyToForm(transactionForm& form);
    // Copies the fields of Form that the field table marks copied into the form, and
    // PreferentialTimesText into its PreferentialTimes.
    void CopyToForm(transactionForm& form) const;

    // Uppercase hexadecimal of the text encrypted under NEWBHO and the request IV of the last
    // request; empty when that request had none.
    std::string EncryptReplyField(std::string_view text) const;

    transactionForm Form;
    std::string BankUpdatesText;
    std::string ReaderBlock;
    std::string SessionIdText;
    std::string TerminalBlock;
    std::string PCodeText;
    std::string AgreedListText;
    std::string CommonListText;
    std::string AmountLimitText;
    std::string AccountListText;
    std::string MaxCountText;
    std::string TacIdText;
    std::string CustomerIdText;
    std::string MobileBlock;
    std::string PreferentialTimesText;
    std::optional<std::string> requestIV;  // the plaintext of the IV parameter
    std::vector<std::string> BankUpdates;
    std::vector<std::string> AgreedList;
    std::vector<std::string> CommonList;
    std::string MaxCount;

private:
    enum class NullPiece { Decrypted, Empty, Zero };
    struct Slot {
        std::string RequestRecord::*text;
        NullPiece null;
    };

    std::int32_t Decode(std::span<const std::string_view> pieces, std::span<const Slot> slots,
                        std::int32_t failure, void (RequestRecord::*steps)(transactionForm*),
                        transactionForm* form);
    void Clear();

    void TransferSteps(transactionForm* form);
    void AccountListSteps(transactionForm* form);
    void ApplicationSteps(transactionForm* form);
    void BondingSteps(transactionForm* form);

    void SplitList0();
    void ParseReaderBlock();
    void ParseIfdBlock();
    void SplitList6();
    void SplitList7();
    void SplitList9();
    void ParseAmountLimits();
    void ParseMobileBlock();
    void ParseBlocks();

    static const Slot kTransferSlots[8];
    static const Slot kPhoneTransferSlots[8];
    static const Slot kAccountListSlots[3];
    static const Slot kApplicationSlots[5];
    static const Slot kBondingSlots[6];
};
