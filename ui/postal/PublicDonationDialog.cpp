/*
 * Builds the dialog from the row kPublicDonation, whose confirm steps are those of the giro
 * transfer.
 */
#include "postal/PublicDonationDialog.h"

#include "postal/PostalTransferVariants.h"

CTransFPUBLICDONATION::CTransFPUBLICDONATION()
    : TransferInputDialog(postal_transfer::kPublicDonation) {}

CTransFPUBLICDONATION::~CTransFPUBLICDONATION() = default;
