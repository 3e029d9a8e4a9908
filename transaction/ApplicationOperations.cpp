// The service applications: the certificate, card-less withdrawal and the binding of a mobile
// device. The card signs for its primary account; the password the customer typed travels as
// the message's reason, or as a PIN block sealed for the bank.
#include "crypto/CryptUtil.h"
#include "session/ResultCodes.h"
#include "transaction/MessageLayouts.h"
#include "transaction/Transaction.h"

namespace {

constexpr std::string_view kPostalBank = "70000000";
constexpr std::size_t kWithdrawalAccountLength = 15;
constexpr std::size_t kShortestIdentity = 2;
constexpr std::size_t kLongestIdentity = 10;

bool IsGiven(std::string_view value) {
    return !value.empty() && value != "null";
}

// The withdrawal password's block, bound to characters 3 to 8 and 10 to 15 of DepositAccount.
std::string WithdrawalBlock(const transactionForm& form, const BuildSettings& settings) {
    const std::string_view account = form.DepositAccount;
    if (account.size() < kWithdrawalAccountLength) {
        return {};
    }
    const std::string bound = std::string(account.substr(2, 6)) + std::string(account.substr(9, 6));
    return CCryptUtil(settings).EncryptPinBlock(form.UserDefine, bound);
}

// The binding password's block, bound to the identity number CustomerId.
std::string BindingBlock(const transactionForm& form, const BuildSettings& settings) {
    const std::size_t length = form.CustomerId.size();
    if (length < kShortestIdentity || length > kLongestIdentity) {
        return {};
    }
    return CCryptUtil(settings).EncryptIdPinBlock(form.UserDefine, form.CustomerId);
}

}  // namespace

std::int32_t CTransaction::OlmarAppCert(transactionForm& form, std::string& output) {
    return SignApplication(form, output, nullptr);
}

std::int32_t CTransaction::CardLess(transactionForm& form, std::string& output) {
    return SignApplication(form, output, WithdrawalBlock);
}

std::int32_t CTransaction::BondingDevice(transactionForm& form, std::string& output) {
    return SignApplication(form, output, BindingBlock);
}

std::int32_t CTransaction::SignApplication(transactionForm& form, std::string& output,
                                           PinBlockMaker makeBlock) {
    std::string block;
    return RunSteps({
        [&] { return VerifyPIN(form.PIN); },
        [&] { return ReadCardData(form, form.AccountIndex); },
        [&] {
            form.DepositBank = kPostalBank;
            form.DepositAccount = IsGiven(form.DADAAccount) ? form.DADAAccount : form.IssuerAccount;
            return 0;
        },
        [&] {
            if (makeBlock == nullptr) {
                return 0;
            }
            block = makeBlock(form, *settings_);
            return block.empty() ? rc::kException : 0;
        },
        [&] {
            return WriteRecord(form, record::PackedRecord64,
                               {.code = form.TXCode,
                                .amount = form.transAmount,
                                .counterAccount = form.DepositAccount,
                                .debitAccount = form.IssuerAccount});
        },
        [&] {
            if (makeBlock != nullptr) {
                form.UserDefine = block;
            }
            return Seal(BuildReasonXml, form, output);
        },
    });
}
