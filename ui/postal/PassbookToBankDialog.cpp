/*
 * Builds the dialog from the row kPassbookToBank and collects the card's accounts, converted from
 * code page 950, in cardAccounts.
 */
#include "postal/PassbookToBankDialog.h"

#include "postal/PostalTransferVariants.h"
#include "session/TextHelpers.h"

CTransFPOST2BANK::CTransFPOST2BANK() : TransferInputDialog(postal_transfer::kPassbookToBank) {}

CTransFPOST2BANK::~CTransFPOST2BANK() = default;

void CTransFPOST2BANK::SetFromAccounts(const std::vector<std::string>& accounts) {
    // Appends without clearing, so a second call adds to the accounts of the first.
    for (const std::string& account : accounts) {
        cardAccounts.push_back(Big5ToCString(account));
    }
}
