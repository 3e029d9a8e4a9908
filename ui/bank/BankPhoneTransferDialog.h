#pragma once

#include <string>
#include <vector>

#include "toolkit/TransferInputDialog.h"

// A transfer from one of the card's own accounts (another bank's financial card) to a payee named
// by a mobile number (template 220). Before DoModal the command sets `ifd`, calls SetData, then
// SetFromAccounts, and sets `bankListText`.
class CTransFBANK2PHONE : public TransferInputDialog {
public:
    CTransFBANK2PHONE();
    ~CTransFBANK2PHONE() override;

    void SetData(transactionForm* transaction) {
        TransferInputDialog::SetData(transaction, {}, {});
    }
    // The card's accounts (code page 950 texts), in card order; 0.
    int SetFromAccounts(const std::vector<std::string>& accounts) {
        return SetFromAccountList(accounts);
    }
};
