#pragma once

#include "toolkit/TransferInputDialog.h"

// A transfer from the customer's giro account (DADAAccount) to a passbook account of 14 digits
// (template 196).
class CTransFPOSTTRANSFER2DADA : public TransferInputDialog {
public:
    CTransFPOSTTRANSFER2DADA();
    ~CTransFPOSTTRANSFER2DADA() override;
};
