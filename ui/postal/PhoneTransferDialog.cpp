/*
 * Builds the dialog from the shared row kPhone; its steps ask for a mobile number instead of an
 * account.
 */
#include "postal/PhoneTransferDialog.h"

#include "postal/PostalTransferVariants.h"

CTransFPOST2PHONE::CTransFPOST2PHONE() : TransferInputDialog(postal_transfer::kPhone) {}

CTransFPOST2PHONE::~CTransFPOST2PHONE() = default;
