// Commands whose card, transaction or dialog work is not part of this build yet. Each answers 99,
// the code of a command that could not run, and touches no state.
#include "commands/CommandHandlers.h"
#include "session/ATMUtility.h"
#include "session/ResultCodes.h"

using V = const CommandValues&;
using S = std::string&;

namespace commands {

std::int32_t CommACCT_Set(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t CommACCT_Add(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t OlmarAppCert(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t CardLess_Apply(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t CardLess_Reset(CATMUtility&, V, S) {
    return rc::kException;
}
std::int32_t BondingDevice_Apply(CATMUtility&, V, S) {
    return rc::kException;
}

}  // namespace commands
