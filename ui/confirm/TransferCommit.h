#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "session/IfdContext.h"
#include "session/TransactionForm.h"

// The operation that commits a confirmed transfer.
enum class TransferOperation {
    Transfer,          // TAC_ID already set to the six-character P_CODE
    BankCodeTransfer,  // any other P_CODE
    TransferPhone,     // to a mobile number
};

// Writes the transaction record on the card in the context and seals its message into `sealed`,
// without a summary dialog of its own. 0 committed; 8900 the card refused or garbled the record
// write (the dialog stays open for another press); any other value ends the dialog with it.
using TransferCommit = std::function<std::int32_t(TransferOperation operation, IfdContext& card,
                                                  transactionForm& form, std::string& sealed)>;

// The commit of the transaction engine (its own summary skipped), which every confirmation uses
// unless given another.
TransferCommit EngineTransferCommit();
