/*
 * Runs the reset, the dump and the access to single texts of a transaction record from one
 * constant table, so no function here names a text field itself. An entry holds a pointer to a
 * member of the record, in the slot for plain or for secret texts, and three flags.
 * ResetTransactionForm and DumpTransactionForm walk the table and obey their own flag; FieldText,
 * SetFieldText and CopyField take one entry and ignore the flags, so a caller that cares must test
 * them first.
 */
#include "session/TransactionForm.h"

#include <array>

#include "base/DebugOutput.h"

namespace {

// The constructor of FormField takes three bools in a row: dumped, reset, copied. These names make
// the rows readable, since the compiler accepts the flags in the wrong order.
constexpr bool kDump = true;
constexpr bool kNoDump = false;
constexpr bool kReset = true;
constexpr bool kKeep = false;
constexpr bool kCopy = true;
constexpr bool kNoCopy = false;

using F = transactionForm;

// The type of the member picks the constructor: a std::string fills member, a SecretString fills
// secret, and the other pointer stays null. A text added to the record needs a row here, or reset
// and dump pass over it.
constexpr std::array kFields{
    FormField{"IssuerAccount", &F::IssuerAccount, kNoDump, kReset, kCopy},
    FormField{"OutAccount", &F::OutAccount, kNoDump, kReset, kCopy},
    FormField{"AccountIndex", &F::AccountIndex, kNoDump, kReset, kCopy},
    FormField{"IssuerId", &F::IssuerId, kNoDump, kReset, kCopy},
    FormField{"IssuerRemark", &F::IssuerRemark, kNoDump, kReset, kCopy},
    FormField{"TXCode", &F::TXCode, kDump, kReset, kCopy},
    FormField{"P_CODE", &F::P_CODE, kDump, kKeep, kCopy},
    FormField{"upCODE", &F::upCODE, kDump, kReset, kNoCopy},
    FormField{"sessionId", &F::sessionId, kDump, kReset, kCopy},
    FormField{"transTime", &F::transTime, kDump, kReset, kCopy},
    FormField{"IFD_ID", &F::IFD_ID, kDump, kReset, kCopy},
    FormField{"IFDCheckCode", &F::IFDCheckCode, kDump, kReset, kCopy},
    FormField{"TAC_ID", &F::TAC_ID, kDump, kReset, kCopy},
    FormField{"PIN", &F::PIN, kNoDump, kReset, kCopy},
    FormField{"AgencyNumber", &F::AgencyNumber, kDump, kReset, kCopy},
    FormField{"DepositBank", &F::DepositBank, kDump, kReset, kCopy},
    FormField{"DepositAccount", &F::DepositAccount, kDump, kReset, kCopy},
    FormField{"DepositAccountName", &F::DepositAccountName, kNoDump, kKeep, kNoCopy},
    FormField{"transAmount", &F::transAmount, kDump, kReset, kCopy},
    FormField{"SNUM", &F::SNUM, kDump, kReset, kCopy},
    FormField{"TSAC", &F::TSAC, kDump, kReset, kCopy},
    FormField{"CancelNumber", &F::CancelNumber, kDump, kReset, kCopy},
    FormField{"TaxType", &F::TaxType, kDump, kReset, kCopy},
    FormField{"TaxDueDate", &F::TaxDueDate, kDump, kReset, kCopy},
    FormField{"TaxUnit", &F::TaxUnit, kNoDump, kReset, kCopy},
    FormField{"readerType", &F::readerType, kDump, kReset, kCopy},
    FormField{"readerName", &F::readerName, kDump, kReset, kCopy},
    FormField{"DADAAccount", &F::DADAAccount, kDump, kReset, kCopy},
    FormField{"AGSELFAMT", &F::AGSELFAMT, kDump, kReset, kCopy},
    FormField{"NAGSELFAMT", &F::NAGSELFAMT, kDump, kReset, kCopy},
    FormField{"UserDefine", &F::UserDefine, kDump, kReset, kCopy},
    FormField{"PowerFeeNumber", &F::PowerFeeNumber, kDump, kReset, kNoCopy},
    FormField{"PowerFeeCheckCode", &F::PowerFeeCheckCode, kDump, kReset, kNoCopy},
    FormField{"CustomerId", &F::CustomerId, kNoDump, kKeep, kCopy},
    FormField{"RemarksToYourself", &F::RemarksToYourself, kDump, kReset, kNoCopy},
    FormField{"RemarksToOtherParty", &F::RemarksToOtherParty, kDump, kReset, kNoCopy},
    FormField{"mobileNo", &F::mobileNo, kDump, kReset, kCopy},
    FormField{"mobileName", &F::mobileName, kDump, kReset, kCopy},
    FormField{"mobileBank", &F::mobileBank, kDump, kReset, kCopy},
    FormField{"PreferentialTimes", &F::PreferentialTimes, kDump, kReset, kNoCopy},
    FormField{"FidoOBCode1", &F::FidoOBCode1, kNoDump, kReset, kNoCopy},
    FormField{"FidoOBCode2", &F::FidoOBCode2, kNoDump, kReset, kNoCopy},
    FormField{"actId", &F::actId, kDump, kReset, kNoCopy},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const FormField> FormFields() {
    return kFields;
}

// For a plain text the view points into the record, so it must not outlive the record or a change
// of the field.
std::string_view FieldText(const transactionForm& form, const FormField& field) {
    if (field.secret != nullptr) {
        return (form.*field.secret).view();
    }
    return form.*field.member;
}

void SetFieldText(transactionForm& form, const FormField& field, std::string_view text) {
    if (field.secret != nullptr) {
        form.*field.secret = text;
    } else {
        form.*field.member = text;
    }
}

// Applies the same member pointer to both records, so the kinds always match and a secret is
// assigned straight from secret to secret, with no plain string between them.
void CopyField(const transactionForm& from, transactionForm& to, const FormField& field) {
    if (field.secret != nullptr) {
        to.*field.secret = from.*field.secret;
    } else {
        to.*field.member = from.*field.member;
    }
}

void ResetTransactionForm(transactionForm& form) {
    for (const FormField& field : kFields) {
        if (!field.reset) {
            continue;
        }
        if (field.secret != nullptr) {
            (form.*field.secret).clear();
        } else {
            (form.*field.member).clear();
        }
    }
    // Not a text, so it has no row in the table and must be reset by hand.
    form.actTime = 0;
}

void DumpTransactionForm(const transactionForm& form) {
    OutputDebugStringA("*******transactionForm*******:\n");
    // The index cannot tell the first line: the table opens with entries that are not dumped, and
    // TXCode is the first one written.
    bool first = true;
    for (const FormField& field : kFields) {
        if (!field.dumped) {
            continue;
        }
        // The line break goes before each label but the first, and the closing marker brings its
        // own. With TXCode "A" and P_CODE "B" the output reads "TXCode:A", a line break, then
        // "P_CODE:B".
        const std::string label = (first ? "" : "\n") + std::string(field.name) + ":";
        first = false;
        OutputDebugStringA(label.c_str());
        // Passed as a C string, so a text holding a zero byte is shown only up to it.
        OutputDebugStringA(field.secret != nullptr ? (form.*field.secret).c_str()
                                                   : (form.*field.member).c_str());
    }
    OutputDebugStringA("\n*******transactionForm End*******:\n");
}
