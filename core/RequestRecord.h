#pragma once

#include "TransactionForm.h"

// The decrypted parameters of the current encrypted request.
class RequestRecord {
public:
    RequestRecord() { ResetTransactionForm(form); }

    transactionForm form;
};
