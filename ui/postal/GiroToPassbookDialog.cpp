/*
 * Builds the dialog from the shared row kGiroToPassbook and adds no behaviour of its own.
 */
#include "postal/GiroToPassbookDialog.h"

#include "postal/PostalTransferVariants.h"

CTransFPOSTTRANSFER2DADA::CTransFPOSTTRANSFER2DADA()
    : TransferInputDialog(postal_transfer::kGiroToPassbook) {}

CTransFPOSTTRANSFER2DADA::~CTransFPOSTTRANSFER2DADA() = default;
