#pragma once

#include "base/CString.h"

// The transferee banks of the transfer dialogs: the built-in bank list ("#"-ended entries of a
// 3-digit code, the bank's name and a carriage return) with the page's updates ("A" add, "U"
// replace, "D" delete: code, letter, name).
namespace bank_list {

inline constexpr int kItemBlanks = 60;
inline constexpr const char16_t* kPlaceholder = u"==選擇銀行代號==";
inline constexpr const char16_t* kOwnBank = u"700";

// How the list becomes the items of a bank-code combo.
struct BankCodeRule {
    int shortestPart;  // parts with fewer characters are left out
    bool leaveOut700;  // the institution's own entry is left out
    bool takeTail;     // the text after the last "#" counts when not empty
    bool sorted;       // the combo sorts what it is given
};

inline constexpr BankCodeRule kPassbookRule{8, true, true, true};
inline constexpr BankCodeRule kBankCardRule{4, true, false, true};

// The items of the combo: the placeholder and the banks, each followed by 60 blanks, in the
// combo's order when it sorts (the placeholder stays first), then the updates when
// `hasBankUpdates` is 1, each acting on the items present at that moment: "A" appends,
// "U" replaces in place and "D" removes the first item that begins with the code (ignoring case).
CStringArray BankCodeItems(const CString& bankListText, const CStringArray& bankUpdates,
                           int hasBankUpdates, const BankCodeRule& rule);

// The entries of the list text: every "#"-ended part.
CStringArray BankEntries(const CString& bankListText);
// Applies the updates to entries: "A" appends code and name, "U" replaces and "D" removes the
// first entry whose first three characters are the code; other letters change nothing.
void ApplyBankUpdates(CStringArray& entries, const CStringArray& bankUpdates);

// The first entry whose first three characters are those of the code, whole, or empty. With
// `updates` the page's updates are applied to the entries first.
CString LookupBankName(const CString& bankListText, const CString& code,
                       const CStringArray* updates = nullptr);

// "BBB00000": the bank of a chosen item, code and an empty branch.
CString DepositBankOf(const CString& item);

}  // namespace bank_list
