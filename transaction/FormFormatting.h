#pragma once

#include <string>

#include "session/TransactionForm.h"

// The rules the operations apply to the form before laying out their record. A text that already
// has the target width or more is left as it is.

// transAmount left-padded with "0" to 14 characters.
void PadAmountTo14(transactionForm& form);
// "00" appended to transAmount, then left-padded with "0" to 14 characters.
void AmountWithCentsTo14(transactionForm& form);
// "00" appended to transAmount, then left-padded with "0" to 16 characters.
void AmountWithCentsTo16(transactionForm& form);
// DepositAccount left-padded with "0" to 16 characters; the padding zeros go to the debug output.
void PadTransfereeAccountTo16(transactionForm& form);

// An identity number's leading letter (either case) replaced by its two digits; a text that
// begins otherwise is left unchanged.
void ConvertIdLeadingLetter(std::string& text);
