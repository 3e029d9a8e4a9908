#pragma once

#include <functional>

#include "base/ScopedInstall.h"
#include "confirm/TransferCommit.h"

class CTransferConfirm;
class TransferInputDialog;

// What a test puts in place of the transfer flows' defaults: the commit of their confirmations,
// and a look at each dialog once the flow has set it up, just before its modal run.
struct TransferFlowSeams {
    TransferCommit commit;  // null: the transaction engine's
    std::function<void(const TransferInputDialog&)> inputReady;
    std::function<void(const CTransferConfirm&)> confirmReady;
};

// Installs seams (null: none) and returns the ones it replaces.
TransferFlowSeams* ExchangeTransferFlowSeams(TransferFlowSeams* seams);
// The seams installed, or null.
const TransferFlowSeams* CurrentTransferFlowSeams();

using ScopedTransferFlowSeams =
    platform::ScopedInstall<TransferFlowSeams*, &ExchangeTransferFlowSeams>;
