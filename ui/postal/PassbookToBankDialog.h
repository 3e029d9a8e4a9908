#pragma once

#include <string>
#include <vector>

#include "toolkit/TransferInputDialog.h"

// A transfer from the card's postal passbook account to an account at another bank
// (template 198). The transferee bank is chosen in combo 1056 or comes with the list entry;
// DepositBank is written at the choice.
class CTransFPOST2BANK : public TransferInputDialog {
public:
    CTransFPOST2BANK();
    ~CTransFPOST2BANK() override;

    // The card's own accounts (code page 950 texts); kept, this dialog shows none.
    void SetFromAccounts(const std::vector<std::string>& accounts);

    CStringArray cardAccounts;
};
