/*
 * Builds the combo box texts of the transferee lists and takes bank code and account back out of
 * them. Most formats come as a pair, one function composing the item and another cutting it at the
 * same separator, so the two must change together. Readers that find no separator or no valid bank
 * code return nothing, and IsKeypadAccount then tells whether the account can be typed.
 */
#include "toolkit/TransferLists.h"

#include "session/TextHelpers.h"

namespace transfer_lists {

namespace {

// True for an empty text as well, so callers that need content test the length themselves.
bool IsDigits(const CString& text) {
    for (const char16_t ch : text.Str()) {
        if (ch < u'0' || ch > u'9') {
            return false;
        }
    }
    return true;
}

bool IsBankCode(const CString& text) {
    return text.GetLength() == 3 && IsDigits(text);
}

}  // namespace

CString Padded(const CString& text, int blanks) {
    return text + CString(u' ', blanks);
}

CString AgreedItem(const CString& entry) {
    CString shown = entry;
    shown.Replace(u'$', u' ');
    return Padded(shown, kAgreedBlanks);
}

CString CommonItem(const CString& entry) {
    const int dollar = entry.Find(u'$');
    // "7001234567$Bob" becomes "700-1234567-Bob": three characters of bank code, the account, the
    // alias.
    const CString head = dollar < 0 ? CString() : entry.Left(dollar);
    const CString alias = dollar < 0 ? entry : entry.Mid(dollar + 1);
    return Padded(head.Left(3) + u"-" + head.Mid(3) + u"-" + alias, kCommonBlanks);
}

CString CardAgreedItem(const CString& entry) {
    // Mid counts from 0, so characters four to eight are dropped: "70012345678901" gives
    // "700-678901".
    return entry.Left(3) + u"-" + entry.Mid(8);
}

std::optional<ListAccount> AgreedAccountOf(const CString& item) {
    CString text = item;
    text.TrimRight(u" ");
    CStringArray parts;
    if (SplitCString(text, u" ", parts) < 1) {
        return std::nullopt;
    }
    return ListAccount{CString(), parts[0]};
}

std::optional<ListAccount> CommonAccountOf(const CString& item) {
    CString text = item;
    text.TrimRight(u" ");
    CStringArray parts;
    if (SplitCString(text, u"-", parts) < 2 || !IsBankCode(parts[0])) {
        return std::nullopt;
    }
    return ListAccount{parts[0], parts[1]};
}

// The bank name comes first here and may contain blanks, so the account is read back from the
// entry by BankAgreedAccountOf, not from this item.
CString BankAgreedItem(const CString& entry) {
    const int dollar = entry.Find(u'$');
    const CString account = dollar < 0 ? entry : entry.Left(dollar);
    const CString bank = dollar < 0 ? CString() : entry.Mid(dollar + 1);
    return Padded(bank + u" " + account, kPlaceholderBlanks);
}

std::optional<ListAccount> BankAgreedAccountOf(const CString& entry) {
    const int dollar = entry.Find(u'$');
    if (dollar < 0) {
        return std::nullopt;
    }
    const CString bank = entry.Mid(dollar + 1).Left(3);
    if (!IsBankCode(bank)) {
        return std::nullopt;
    }
    // An entry that starts with "$" gives an empty account here; IsKeypadAccount refuses it.
    return ListAccount{bank, entry.Left(dollar)};
}

std::optional<ListAccount> CardAgreedAccountOf(const CString& item) {
    CString text = item;
    text.TrimRight(u" ");
    const int dash = text.Find(u'-');
    if (dash < 0) {
        return std::nullopt;
    }
    // Only the first "-" separates, so later ones stay in the account.
    return ListAccount{text.Left(dash).Left(3), text.Mid(dash + 1)};
}

bool IsKeypadAccount(const CString& account) {
    return !account.IsEmpty() && account.GetLength() <= 16 && IsDigits(account);
}

}  // namespace transfer_lists
