/*
 * Builds the display texts of the confirmation dialogs and the amount string for the card, reading
 * the record without changing it. The account texts share one shape, bank "/" account, and differ
 * in which fields supply the two parts.
 */
#include "confirm/ConfirmTexts.h"

#include "session/TextHelpers.h"

namespace {

constexpr std::size_t kBankCodeLength = 3;
constexpr std::size_t kCardAmountLength = 14;

std::string BankOf(const std::string& code) {
    // A code shorter than three characters is returned whole, and an empty one leaves the text
    // starting with "/".
    return code.substr(0, kBankCodeLength);
}

CString Joined(const std::string& bank, const std::string& account) {
    return Big5ToCString(bank + "/" + account);
}

}  // namespace

CString TransferFromText(const transactionForm& form) {
    const bool postalAccount = form.P_CODE == "G004A4" || form.P_CODE == "G004A2";
    return Joined(BankOf(form.IssuerId), postalAccount ? form.DADAAccount : form.OutAccount);
}

CString PhoneFromText(const transactionForm& form) {
    const bool cardAccount = form.P_CODE == "P014AL" || form.P_CODE == "YEBB11";
    return Joined(BankOf(form.IssuerId), cardAccount ? form.IssuerAccount : form.OutAccount);
}

CString TransferToText(const transactionForm& form) {
    return Joined(BankOf(form.DepositBank), form.DepositAccount);
}

CString PhoneToText(const transactionForm& form) {
    return Joined(form.mobileBank, form.mobileNo);
}

CString OlmarAccountText(const transactionForm& form) {
    const bool noPostalAccount = form.DADAAccount.empty() || form.DADAAccount == "null";
    return Joined("700", noPostalAccount ? form.OutAccount : form.DADAAccount);
}

// "1500" becomes "150000" and then "00000000150000". Input of more than 12 characters gets no
// zeros in front and comes out longer than 14. Calling this on its own result appends "00" again,
// so callers must convert only once.
std::string CardAmount(const std::string& amount) {
    std::string cents = amount + "00";
    if (cents.size() < kCardAmountLength) {
        cents.insert(0, kCardAmountLength - cents.size(), '0');
    }
    return cents;
}
