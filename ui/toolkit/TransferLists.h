#pragma once

#include <optional>

#include "base/CString.h"

// The transferee lists of the transfer input dialogs: how an entry of the page's lists is shown
// in its combo box, and how the account is taken back from the item chosen.
namespace transfer_lists {

inline constexpr int kPlaceholderBlanks = 60;
inline constexpr int kEmptyListBlanks = 40;
inline constexpr int kAgreedBlanks = 70;
inline constexpr int kCommonBlanks = 76;
inline constexpr const char16_t* kInstitutionBank = u"700";

// A text followed by that many blanks.
CString Padded(const CString& text, int blanks);

// An agreed entry: every "$" as a blank, 70 blanks after it.
CString AgreedItem(const CString& entry);
// A common entry "bank account$alias" as "bank-account-alias" and 76 blanks; without "$" the
// whole entry is the alias ("--entry").
CString CommonItem(const CString& entry);
// An agreed entry of a card's file 1002 (bank code, branch, account): "BBB-" and the entry from
// its ninth character.
CString CardAgreedItem(const CString& entry);

// An agreed entry "account$bank name" of the passbook-to-bank dialog: "bank name account" and
// 60 blanks.
CString BankAgreedItem(const CString& entry);

struct ListAccount {
    CString bank;  // empty for an agreed item
    CString account;
};

// The account of an agreed item: the text before its first blank, once trailing blanks are cut.
std::optional<ListAccount> AgreedAccountOf(const CString& item);
// The bank code and the account of a common item: its first two "-"-ended parts; none when the
// first is not a bank code of three digits.
std::optional<ListAccount> CommonAccountOf(const CString& item);

// The bank code (the first three characters of the bank name) and the account (the text before
// the first "$") of an entry of the passbook-to-bank dialog; none without "$" or when the code is
// not three digits.
std::optional<ListAccount> BankAgreedAccountOf(const CString& entry);
// The bank code and the account of an item of CardAgreedItem: the text before and after its
// first "-".
std::optional<ListAccount> CardAgreedAccountOf(const CString& item);

// Whether a list account can be typed on the keypad: 1 to 16 decimal digits.
bool IsKeypadAccount(const CString& account);

}  // namespace transfer_lists
