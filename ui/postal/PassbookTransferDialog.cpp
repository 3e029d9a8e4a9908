/*
 * Builds the dialog from the shared row kPassbook and adds no behaviour of its own.
 */
#include "postal/PassbookTransferDialog.h"

#include "postal/PostalTransferVariants.h"

CTransFPOST2DADA::CTransFPOST2DADA() : TransferInputDialog(postal_transfer::kPassbook) {}

CTransFPOST2DADA::~CTransFPOST2DADA() = default;
