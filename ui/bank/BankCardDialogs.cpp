/*
 * Ties three dialog classes to their constant rows: each constructor hands one TransferVariant to
 * TransferInputDialog and adds nothing else, so what sets these dialogs apart is in the rows. The
 * two free functions pass a list on to the base and return its result unchanged.
 */
#include "bank/BankCardDialogs.h"

#include "bank/BankTransferVariants.h"

CTransFBANK2BANK::CTransFBANK2BANK() : TransferInputDialog(bank_transfer::kBankToBank) {}
CTransFBANK2BANK::~CTransFBANK2BANK() = default;

CTransFBANK2DADA::CTransFBANK2DADA() : TransferInputDialog(bank_transfer::kBankToPassbook) {}
CTransFBANK2DADA::~CTransFBANK2DADA() = default;

CTransFBANK2DADATrans::CTransFBANK2DADATrans() : TransferInputDialog(bank_transfer::kBankToGiro) {}
CTransFBANK2DADATrans::~CTransFBANK2DADATrans() = default;

int CTransFBankSetFromAccounts(TransferInputDialog& dialog,
                               const std::vector<std::string>& accounts) {
    return dialog.SetFromAccountList(accounts);
}

int CTransFBank2DadaSetBankUpdates(TransferInputDialog& dialog,
                                   const std::vector<std::string>& updates) {
    return dialog.SetBankUpdates(updates);
}
