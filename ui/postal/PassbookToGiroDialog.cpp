/*
 * Builds the dialog from the shared row kPassbookToGiro and adds no behaviour of its own.
 */
#include "postal/PassbookToGiroDialog.h"

#include "postal/PostalTransferVariants.h"

CTransFPOST2DADATransfer::CTransFPOST2DADATransfer()
    : TransferInputDialog(postal_transfer::kPassbookToGiro) {}

CTransFPOST2DADATransfer::~CTransFPOST2DADATransfer() = default;
