#pragma once

#include "toolkit/TransferInputDialog.h"

// A transfer from the customer's giro account (DADAAccount) to another giro account (template
// 197).
class CTransFPT2PT : public TransferInputDialog {
public:
    CTransFPT2PT();
    ~CTransFPT2PT() override;
};
