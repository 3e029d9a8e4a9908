/*
 * Fills a combo with the card's accounts and reads back the chosen one with its 1-based position.
 * That position matches the card order only while the combo does not sort its items.
 */
#include "toolkit/CardAccountCombo.h"

#include <cstdio>

namespace card_accounts {

FromAccount FillFromAccountCombo(CComboBox& combo, const CStringArray& accounts) {
    for (const CString& account : accounts) {
        combo.AddString(account);
    }
    combo.SetCurSel(0);
    return ChosenFromAccount(combo);
}

FromAccount ChosenFromAccount(const CComboBox& combo) {
    const int item = combo.GetCurSel();
    // An empty combo has no selection, which yields an empty account with the default index 1.
    if (item < 0) {
        return {};
    }
    CString account = combo.GetLBText(item);
    account.TrimRight(u" ");
    return {account, item + 1};
}

std::string AccountIndexText(int index) {
    char text[16];
    // Pads to two digits: 3 becomes "03".
    std::snprintf(text, sizeof text, "%02d", index);
    return text;
}

}  // namespace card_accounts
