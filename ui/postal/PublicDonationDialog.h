#pragma once

#include "toolkit/TransferInputDialog.h"

// A donation from the card's postal account to a charity's giro account (template 199);
// DepositBank becomes "70000000" once the account passes its check digit.
class CTransFPUBLICDONATION : public TransferInputDialog {
public:
    CTransFPUBLICDONATION();
    ~CTransFPUBLICDONATION() override;
};
