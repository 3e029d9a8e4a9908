#include "confirm/TransferCommit.h"
#include "session/ResultCodes.h"

// The transaction engine is not part of this build yet: nothing is written, nothing sealed.
TransferCommit EngineTransferCommit() {
    return [](TransferOperation, IfdContext&, transactionForm&, std::string&) {
        return rc::kException;
    };
}
