// Commands whose card, transaction or dialog work is not part of this build yet. Each answers 99,
// the code of a command that could not run, and touches no state.
#include "commands/CommandHandlers.h"
#include "session/ATMUtility.h"
#include "session/ResultCodes.h"

using V = const CommandValues&;
using S = std::string&;

namespace commands {

std::int32_t Inquiry(CATMUtility&, V, S, S) {
    return rc::kException;
}
std::int32_t DadaAccount(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t TransOLMAR(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t TransMAC(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t Transfer(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t Tax(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t DadaPayment(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t AccountSetting(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t WideFee(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t VisaRenewal(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t VisaActivate(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t FidoVerify(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t FidoVerifyOB(CATMUtility&, V, S) {
    return rc::kException;
}

}  // namespace commands
