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

constexpr std::array kOperations{
    Operation{"Inquiry", Inquiry},       Operation{"DadaInquiryTransfer", DadaInquiryTransfer},
    Operation{"Transfer", nullptr},      Operation{"BankCodeTransfer", nullptr},
    Operation{"TransferPhone", nullptr}, Operation{"DadaPayment", nullptr},
    Operation{"WideFee", nullptr},       Operation{"TaxTransfer", nullptr},
    Operation{"VisaRenewal", nullptr},   Operation{"TransOLMAR", nullptr},
    Operation{"TransMAC", nullptr},      Operation{"VisaActivate", nullptr},
    Operation{"DadaAccount", nullptr},   Operation{"AccountSetting", nullptr},
    Operation{"OlmarAppCert", nullptr},  Operation{"CardLess", nullptr},
    Operation{"BondingDevice", nullptr}, Operation{"FidoVerify", nullptr},
    Operation{"FidoVerifyOB", nullptr},
};

}  // namespace

std::span<const Operation> Operations() {
    return kOperations;
}

}  // namespace transact
