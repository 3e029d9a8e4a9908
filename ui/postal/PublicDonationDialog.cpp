#include "PublicDonationDialog.h"

#include "PostalTransferVariants.h"

CTransFPUBLICDONATION::CTransFPUBLICDONATION()
    : TransferInputDialog(postal_transfer::kPublicDonation) {}

CTransFPUBLICDONATION::~CTransFPUBLICDONATION() = default;
