/*
 * Maps each TransferOperation to the matching CTransaction call and returns that call's result
 * unchanged. A new CTransaction is built on the caller's card context for each commit, so nothing
 * carries over between presses except the form and the sealed text.
 */
#include "confirm/TransferCommit.h"
#include "session/ResultCodes.h"
#include "transaction/Transaction.h"

namespace {

// The confirmation has already shown the transfer: the engine's own summary is skipped.
constexpr int kSkipSummary = 1;

std::int32_t CommitWithEngine(TransferOperation operation, IfdContext& card, transactionForm& form,
                              std::string& sealed) {
    CTransaction transaction(&card);
    switch (operation) {
        case TransferOperation::Transfer:
            return transaction.Transfer(form, sealed, kSkipSummary);
        case TransferOperation::BankCodeTransfer:
            return transaction.BankCodeTransfer(sealed, form, kSkipSummary);
        case TransferOperation::TransferPhone:
            return transaction.TransferPhone(form, sealed);
    }
    // Reached only for a value that is none of the enumerators.
    return rc::kException;
}

}  // namespace

TransferCommit EngineTransferCommit() {
    return CommitWithEngine;
}
