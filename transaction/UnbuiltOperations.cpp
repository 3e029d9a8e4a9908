// The operations whose steps are not built yet: each refuses with 99 and touches nothing.
#include "session/ResultCodes.h"
#include "transaction/Transaction.h"

std::int32_t CTransaction::FidoVerify(transactionForm&, std::string&) {
    return rc::kException;
}

std::int32_t CTransaction::FidoVerifyOB(transactionForm&, std::string&) {
    return rc::kException;
}
