#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/SecretText.h"

// The five card texts at the head of every transaction record.
struct CardIdentity {
    std::string IssuerAccount;  // the card's primary account (file 1001 record 3)
    std::string OutAccount;     // the account the transaction debits
    std::string AccountIndex;   // "01" to "08": the position of OutAccount in the card's list
    std::string IssuerId;       // issuer bank and branch; the first 3 characters are the bank code
    std::string IssuerRemark;   // file 1001 record 2 as 60 uppercase hexadecimal digits
};

// The transaction record. Every field is a code page 950 byte string unless noted.
struct transactionForm : CardIdentity {
    std::string TXCode;
    std::string P_CODE;
    std::string upCODE;
    std::string sessionId;
    std::string transTime;
    std::string IFD_ID;
    std::string IFDCheckCode;
    std::string TAC_ID;
    SecretString PIN;
    std::string AgencyNumber;
    std::string DepositBank;
    std::string DepositAccount;
    std::string DepositAccountName;  // UTF-8
    std::string transAmount;
    std::string SNUM;
    std::string TSAC;
    std::string CancelNumber;
    std::string TaxType;
    std::string TaxDueDate;
    std::string TaxUnit;
    std::string readerType;
    std::string readerName;
    std::string DADAAccount;
    std::string AGSELFAMT;
    std::string NAGSELFAMT;
    SecretString UserDefine;  // may hold a service password
    std::string PowerFeeNumber;
    std::string PowerFeeCheckCode;
    std::string CustomerId;
    std::string RemarksToYourself;
    std::string RemarksToOtherParty;
    std::string mobileNo;
    std::string mobileName;
    std::string mobileBank;
    std::string PreferentialTimes;
    std::string FidoOBCode1;
    std::string FidoOBCode2;
    std::int64_t actTime = 0;  // seconds: when "Transfer_V3" stored its input
    std::string actId;
};

// One text field of the record, in declaration order. The table drives the reset, the dump and
// the copy of a decoded request into the session's record.
struct FormField {
    constexpr FormField(std::string_view fieldName, std::string transactionForm::*text,
                        bool isDumped, bool isReset, bool isCopied)
        : name(fieldName), member(text), dumped(isDumped), reset(isReset), copied(isCopied) {}
    constexpr FormField(std::string_view fieldName, SecretString transactionForm::*text,
                        bool isDumped, bool isReset, bool isCopied)
        : name(fieldName), secret(text), dumped(isDumped), reset(isReset), copied(isCopied) {}

    std::string_view name;
    std::string transactionForm::*member = nullptr;   // a plain text, or null
    SecretString transactionForm::*secret = nullptr;  // a secret text (PIN, password), or null
    bool dumped;                                      // written by DumpTransactionForm
    bool reset;                                       // emptied by ResetTransactionForm
    bool copied;  // copied from a decoded request by RequestRecord::CopyToForm
};

// The text of a field, and its replacement, whichever kind of text it is.
std::string_view FieldText(const transactionForm& form, const FormField& field);
void SetFieldText(transactionForm& form, const FormField& field, std::string_view text);
// Copies one field from a record to another.
void CopyField(const transactionForm& from, transactionForm& to, const FormField& field);

// Every text field of transactionForm, in declaration order (actTime is not a text).
std::span<const FormField> FormFields();

// Empties every text except P_CODE, DepositAccountName and CustomerId (the secret ones wiped);
// actTime becomes 0.
void ResetTransactionForm(transactionForm& form);

// Writes the record under its field names to the debug output. The PIN is never written.
void DumpTransactionForm(const transactionForm& form);
