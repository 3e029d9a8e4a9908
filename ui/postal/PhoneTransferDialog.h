#pragma once

#include "toolkit/TransferInputDialog.h"

// A transfer from the card's postal account to a payee named by a mobile number (template 221).
// Before DoModal the command sets `ifd`, calls SetData and sets `bankListText`.
class CTransFPOST2PHONE : public TransferInputDialog {
public:
    CTransFPOST2PHONE();
    ~CTransFPOST2PHONE() override;

    void SetData(transactionForm* transaction) {
        TransferInputDialog::SetData(transaction, {}, {});
    }
};
