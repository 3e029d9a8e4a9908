#pragma once

#include <string>

#include "base/CString.h"
#include "session/TransactionForm.h"

// The summary texts of the confirmation dialogs, from the transaction record.

// The bank (the first three characters of IssuerId), "/" and the account debited: DADAAccount for
// the P_CODEs "G004A4" and "G004A2", OutAccount for every other.
CString TransferFromText(const transactionForm& form);
// As TransferFromText, with the card's IssuerAccount for the P_CODEs "P014AL" and "YEBB11".
CString PhoneFromText(const transactionForm& form);
// The first three characters of DepositBank, "/" and DepositAccount.
CString TransferToText(const transactionForm& form);
// mobileBank, "/" and mobileNo.
CString PhoneToText(const transactionForm& form);
// "700/" and DADAAccount, or OutAccount when DADAAccount is empty or exactly "null".
CString OlmarAccountText(const transactionForm& form);

// The amount as the card takes it: "00" (the cents) appended, then zeros in front up to 14
// characters.
std::string CardAmount(const std::string& amount);
