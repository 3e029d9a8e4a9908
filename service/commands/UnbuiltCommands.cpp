// Commands whose card, transaction or dialog work is not part of this build yet. Each answers 99,
// the code of a command that could not run, and touches no state.
#include "commands/TransOlmarConfirmation.h"
#include "session/ATMUtility.h"
#include "session/ResultCodes.h"

using V = const CommandValues&;
using S = std::string&;

std::int32_t CATMUtility::Inquiry(V, S, S) {
    return rc::kException;
}
std::int32_t CATMUtility::DadaAccount(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::TransOLMAR(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::TransMAC(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::Transfer(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::Tax(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::DadaPayment(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::AccountSetting(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::WideFee(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::VisaRenewal(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::VisaActivate(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::FidoVerify(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::FidoVerifyOB(V, S) {
    return rc::kException;
}

std::int32_t CATMUtility::Transfer_V2(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::Transfer_V3(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::Transfer_V3_ACT(const std::string&, const std::string&, S) {
    return rc::kException;
}
std::int32_t CATMUtility::PublicDonation(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::TransferPhone(V, S) {
    return rc::kException;
}

std::int32_t CATMUtility::CommACCT_Set(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::CommACCT_Add(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::OlmarAppCert(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::CardLess_Apply(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::CardLess_Reset(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::BondingDevice_Apply(V, S) {
    return rc::kException;
}
std::int32_t CATMUtility::MimaHash(const std::string&, S) {
    return rc::kException;
}

std::int32_t RunTransOlmarConfirmation(CATMUtility&) {
    return rc::kException;
}
