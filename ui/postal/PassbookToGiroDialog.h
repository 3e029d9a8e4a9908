#pragma once

#include "toolkit/TransferInputDialog.h"

// A transfer from the card's passbook account to an 8-digit giro account (template 195).
class CTransFPOST2DADATransfer : public TransferInputDialog {
public:
    CTransFPOST2DADATransfer();
    ~CTransFPOST2DADATransfer() override;
};
