/*
 * Maps operation names to calls on the transaction engine, so that a caller can pick one by name
 * and run it without knowing its parameters. The engine's methods differ in what they take and in
 * what order, while a table entry holds one type of function pointer. Small adapters bridge the
 * two, passing on the parts of the Invocation their method needs and ignoring the rest. The
 * engine's result code goes back unchanged, and the form and output are filled through the
 * references.
 */
#include "TransactOperations.h"

#include <array>

namespace transact {
namespace {

std::int32_t Inquiry(CTransaction& engine, transactionForm& form, std::string& output,
                     const Invocation&) {
    return engine.Inquiry(form, output);
}

std::int32_t DadaInquiryTransfer(CTransaction& engine, transactionForm& form, std::string& output,
                                 const Invocation&) {
    return engine.DadaInquiryTransfer(form, output);
}

std::int32_t Transfer(CTransaction& engine, transactionForm& form, std::string& output,
                      const Invocation& invocation) {
    return engine.Transfer(form, output, invocation.flag);
}

std::int32_t BankCodeTransfer(CTransaction& engine, transactionForm& form, std::string& output,
                              const Invocation& invocation) {
    // This engine method takes the output before the form, the reverse of its neighbours.
    return engine.BankCodeTransfer(output, form, invocation.flag);
}

std::int32_t TransOLMAR(CTransaction& engine, transactionForm& form, std::string& output,
                        const Invocation& invocation) {
    // Both texts are empty strings unless the caller filled them in; the flag is not used here.
    return engine.TransOLMAR(form, output, invocation.confirmText, invocation.reinsertText);
}

// The operations that take the form and the output only.
template <std::int32_t (CTransaction::*operation)(transactionForm&, std::string&)>
std::int32_t Plain(CTransaction& engine, transactionForm& form, std::string& output,
                   const Invocation&) {
    // The method is a template argument, not a captured value, so each instantiation is an
    // ordinary function that fits Operation::run.
    return (engine.*operation)(form, output);
}

// The array's size is deduced from the entries, so a new operation needs only a line here, plus an
// adapter if it takes more than the form and the output. The usage text lists the names in this
// order.
constexpr std::array kOperations{
    Operation{"Inquiry", Inquiry},
    Operation{"DadaInquiryTransfer", DadaInquiryTransfer},
    Operation{"Transfer", Transfer},
    Operation{"BankCodeTransfer", BankCodeTransfer},
    Operation{"TransferPhone", Plain<&CTransaction::TransferPhone>},
    Operation{"DadaPayment", Plain<&CTransaction::DadaPayment>},
    Operation{"WideFee", Plain<&CTransaction::WideFee>},
    Operation{"TaxTransfer", Plain<&CTransaction::TaxTransfer>},
    Operation{"VisaRenewal", Plain<&CTransaction::VisaRenewal>},
    Operation{"TransOLMAR", TransOLMAR},
    Operation{"TransMAC", Plain<&CTransaction::TransMAC>},
    Operation{"VisaActivate", Plain<&CTransaction::VisaActivate>},
    Operation{"DadaAccount", Plain<&CTransaction::DadaAccount>},
    Operation{"AccountSetting", Plain<&CTransaction::AccountSetting>},
    Operation{"OlmarAppCert", Plain<&CTransaction::OlmarAppCert>},
    Operation{"CardLess", Plain<&CTransaction::CardLess>},
    Operation{"BondingDevice", Plain<&CTransaction::BondingDevice>},
    Operation{"FidoVerify", Plain<&CTransaction::FidoVerify>},
    Operation{"FidoVerifyOB", Plain<&CTransaction::FidoVerifyOB>},
};

}  // namespace

std::span<const Operation> Operations() {
    // The span refers to an array with static lifetime, so callers may keep it and pointers to its
    // entries.
    return kOperations;
}

}  // namespace transact
