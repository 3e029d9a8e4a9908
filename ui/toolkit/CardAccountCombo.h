#pragma once

#include <string>

#include "base/CString.h"
#include "window/Controls.h"

// The source-account combo of the bank-card dialogs: the card's own accounts in card order.
namespace card_accounts {

// The chosen source account: the item's text without trailing blanks, and its position plus 1.
struct FromAccount {
    CString account;
    int index = 1;
};

// Adds every account unchanged and selects item 0; the first account, or an empty one when the
// card has none.
FromAccount FillFromAccountCombo(CComboBox& combo, const CStringArray& accounts);
// The account the combo shows chosen.
FromAccount ChosenFromAccount(const CComboBox& combo);
// AccountIndex: the position, "%02d".
std::string AccountIndexText(int index);

}  // namespace card_accounts
