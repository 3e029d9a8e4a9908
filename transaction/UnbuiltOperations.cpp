// The operations whose steps are not built yet: each refuses with 99 and touches nothing.
#include "session/ResultCodes.h"
#include "transaction/Transaction.h"

std::int32_t CTransaction::Transfer(transactionForm&, std::string&, int) {
    return rc::kException;
}

std::int32_t CTransaction::BankCodeTransfer(std::string&, transactionForm&, int) {
    return rc::kException;
}

std::int32_t CTransaction::TransferPhone(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::DadaPayment(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::WideFee(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::TaxTransfer(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::VisaRenewal(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::TransOLMAR(transactionForm&, std::string&, std::string_view,
                                      std::string_view) {
    return rc::kException;
}

std::int32_t CTransaction::TransMAC(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::VisaActivate(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::DadaAccount(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::AccountSetting(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::OlmarAppCert(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::CardLess(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::BondingDevice(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::FidoVerify(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::FidoVerifyOB(transactionForm&, std::string&) {
    return rc::kException;
}
