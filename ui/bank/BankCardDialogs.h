#pragma once

#include <string>
#include <vector>

#include "toolkit/TransferInputDialog.h"

// The keypad transfer input dialogs of a bank card: the source account is one of the card's
// own accounts (combo 1054), the own bank is shown in label 1055.

// From the card to an account at another bank (template 202); the bank is chosen in combo 1056
// or comes with the list entry.
class CTransFBANK2BANK : public TransferInputDialog {
public:
    CTransFBANK2BANK();
    ~CTransFBANK2BANK() override;
};

// From the card to a postal passbook account (template 203).
class CTransFBANK2DADA : public TransferInputDialog {
public:
    CTransFBANK2DADA();
    ~CTransFBANK2DADA() override;
};

// From the card to a postal giro account, "7000010" and the giro number (template 205).
class CTransFBANK2DADATrans : public TransferInputDialog {
public:
    CTransFBANK2DADATrans();
    ~CTransFBANK2DADATrans() override;
};

// The card's own accounts (code page 950 texts, card order) for any of the three; returns 0.
int CTransFBankSetFromAccounts(TransferInputDialog& dialog,
                               const std::vector<std::string>& accounts);
// The page's bank-list updates for CTransFBANK2DADA and CTransFBANK2DADATrans; returns 0.
int CTransFBank2DadaSetBankUpdates(TransferInputDialog& dialog,
                                   const std::vector<std::string>& updates);
