/*
 * Describes the text fields of a transaction form in one constant table and drives the reset and
 * the debug dump from it. Each row ties a printable name to a member pointer and two flags, so
 * both loops work without naming a field. Other code can walk the same table through FormFields.
 */
#include "TransactionForm.h"

#include <array>

#include "DebugOutput.h"

namespace {

// Names for the two flags of a row, so that the table reads without counting bare true and false
// values.
constexpr bool kDump = true;
constexpr bool kNoDump = false;
constexpr bool kReset = true;
constexpr bool kKeep = false;

using F = transactionForm;

// A text field missing here is neither reset nor dumped, so a new member needs its own row. The
// order of the rows is the order of the dump. P_CODE, DepositAccountName and CustomerId are marked
// kKeep and so survive a reset; the fields marked kNoDump, such as PIN and the account numbers of
// the card's side, stay out of the debug output.
constexpr std::array kFields{
    FormField{"IssuerAccount", &F::IssuerAccount, kNoDump, kReset},
    FormField{"OutAccount", &F::OutAccount, kNoDump, kReset},
    FormField{"AccountIndex", &F::AccountIndex, kNoDump, kReset},
    FormField{"IssuerId", &F::IssuerId, kNoDump, kReset},
    FormField{"IssuerRemark", &F::IssuerRemark, kNoDump, kReset},
    FormField{"TXCode", &F::TXCode, kDump, kReset},
    FormField{"P_CODE", &F::P_CODE, kDump, kKeep},
    FormField{"upCODE", &F::upCODE, kDump, kReset},
    FormField{"sessionId", &F::sessionId, kDump, kReset},
    FormField{"transTime", &F::transTime, kDump, kReset},
    FormField{"IFD_ID", &F::IFD_ID, kDump, kReset},
    FormField{"IFDCheckCode", &F::IFDCheckCode, kDump, kReset},
    FormField{"TAC_ID", &F::TAC_ID, kDump, kReset},
    FormField{"PIN", &F::PIN, kNoDump, kReset},
    FormField{"AgencyNumber", &F::AgencyNumber, kDump, kReset},
    FormField{"DepositBank", &F::DepositBank, kDump, kReset},
    FormField{"DepositAccount", &F::DepositAccount, kDump, kReset},
    FormField{"DepositAccountName", &F::DepositAccountName, kNoDump, kKeep},
    FormField{"transAmount", &F::transAmount, kDump, kReset},
    FormField{"SNUM", &F::SNUM, kDump, kReset},
    FormField{"TSAC", &F::TSAC, kDump, kReset},
    FormField{"CancelNumber", &F::CancelNumber, kDump, kReset},
    FormField{"TaxType", &F::TaxType, kDump, kReset},
    FormField{"TaxDueDate", &F::TaxDueDate, kDump, kReset},
    FormField{"TaxUnit", &F::TaxUnit, kNoDump, kReset},
    FormField{"readerType", &F::readerType, kDump, kReset},
    FormField{"readerName", &F::readerName, kDump, kReset},
    FormField{"DADAAccount", &F::DADAAccount, kDump, kReset},
    FormField{"AGSELFAMT", &F::AGSELFAMT, kDump, kReset},
    FormField{"NAGSELFAMT", &F::NAGSELFAMT, kDump, kReset},
    FormField{"UserDefine", &F::UserDefine, kDump, kReset},
    FormField{"PowerFeeNumber", &F::PowerFeeNumber, kDump, kReset},
    FormField{"PowerFeeCheckCode", &F::PowerFeeCheckCode, kDump, kReset},
    FormField{"CustomerId", &F::CustomerId, kNoDump, kKeep},
    FormField{"RemarksToYourself", &F::RemarksToYourself, kDump, kReset},
    FormField{"RemarksToOtherParty", &F::RemarksToOtherParty, kDump, kReset},
    FormField{"mobileNo", &F::mobileNo, kDump, kReset},
    FormField{"mobileName", &F::mobileName, kDump, kReset},
    FormField{"mobileBank", &F::mobileBank, kDump, kReset},
    FormField{"PreferentialTimes", &F::PreferentialTimes, kDump, kReset},
    FormField{"FidoOBCode1", &F::FidoOBCode1, kNoDump, kReset},
    FormField{"FidoOBCode2", &F::FidoOBCode2, kNoDump, kReset},
    FormField{"actId", &F::actId, kDump, kReset},
};

}  // namespace

std::span<const FormField> FormFields() {
    // The span points at the constant table, which lives as long as the program, so callers may
    // keep it.
    return kFields;
}

void ResetTransactionForm(transactionForm& form) {
    for (const FormField& field : kFields) {
        if (field.reset) {
            (form.*field.member).clear();
        }
    }
    // Not a text field and so not in the table; it needs its own line here, and the dump does not
    // show it.
    form.actTime = 0;
}

void DumpTransactionForm(const transactionForm& form) {
    OutputDebugStringA("*******transactionForm*******:\n");
    bool first = true;
    for (const FormField& field : kFields) {
        if (!field.dumped) {
            continue;
        }
        // The line break goes in front of every label but the first, since the values are written
        // without one. The output runs "TXCode:", its value, then a new line with "P_CODE:", and
        // the closing text below starts with the break that ends the last value.
        const std::string label = (first ? "" : "\n") + std::string(field.name) + ":";
        first = false;
        OutputDebugStringA(label.c_str());
        OutputDebugStringA((form.*field.member).c_str());
    }
    OutputDebugStringA("\n*******transactionForm End*******:\n");
}
