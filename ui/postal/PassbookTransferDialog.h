#pragma once

#include "toolkit/TransferInputDialog.h"

// A transfer from the card's postal passbook account to another passbook account (template 194).
class CTransFPOST2DADA : public TransferInputDialog {
public:
    CTransFPOST2DADA();
    ~CTransFPOST2DADA() override;
};
