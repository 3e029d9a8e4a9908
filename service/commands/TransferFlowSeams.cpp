/*
 * Holds one unowned pointer; each exchange returns the previous one, so nested installs can
 * restore it.
 */
#include "commands/TransferFlowSeams.h"

#include <utility>

namespace {

TransferFlowSeams* installed = nullptr;

}  // namespace

TransferFlowSeams* ExchangeTransferFlowSeams(TransferFlowSeams* seams) {
    return std::exchange(installed, seams);
}

const TransferFlowSeams* CurrentTransferFlowSeams() {
    return installed;
}
