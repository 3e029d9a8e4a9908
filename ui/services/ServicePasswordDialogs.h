#pragma once

#include "services/PasswordInputDialog.h"

// The card-less withdrawal password: 6 to 12 digits, no run and no digit repeated throughout
// (template 209).
class CardLessApply : public PasswordInputDialog {
public:
    CardLessApply();
};

// The certificate download password: 6 digits (template 206).
class COLMARAppCert : public PasswordInputDialog {
public:
    COLMARAppCert();
};

// The device-binding password: 6 digits (template 210).
class BondingMobileDevice : public PasswordInputDialog {
public:
    BondingMobileDevice();
    void SetData(transactionForm* form) { PasswordDialogSetData(*this, form); }
};
