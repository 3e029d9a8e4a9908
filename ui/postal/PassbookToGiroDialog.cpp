#include "PassbookToGiroDialog.h"

#include "PostalTransferVariants.h"

CTransFPOST2DADATransfer::CTransFPOST2DADATransfer()
    : TransferInputDialog(postal_transfer::kPassbookToGiro) {}

CTransFPOST2DADATransfer::~CTransFPOST2DADATransfer() = default;
