/*
 * Builds the dialog from the shared row kGiro and adds no behaviour of its own.
 */
#include "postal/GiroTransferDialog.h"

#include "postal/PostalTransferVariants.h"

CTransFPT2PT::CTransFPT2PT() : TransferInputDialog(postal_transfer::kGiro) {}

CTransFPT2PT::~CTransFPT2PT() = default;
