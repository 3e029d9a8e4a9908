/*
 * Turns the "#"-separated bank text into combo items or plain entries and applies the page's
 * updates to them. Both paths parse an update with Parse and carry it out with Apply; they differ
 * in how an entry is matched and how a new one is built. Combo items carry trailing blanks and are
 * matched by prefix, while plain entries are matched by their first three characters. Updates run
 * in the order given, so a later one sees the result of an earlier one.
 */
#include "toolkit/BankCodeList.h"

#include <algorithm>

#include "session/TextHelpers.h"
#include "window/ComboOrder.h"

namespace bank_list {

namespace {

struct Update {
    CString code;
    char16_t operation;
    CString name;
};

Update Parse(const CString& entry) {
    // "123UName" gives code "123", operation U and name "Name". An entry of three characters or
    // fewer gets operation 0, which Apply ignores.
    return {entry.Left(3), entry.GetLength() > 3 ? entry[3] : u'\0', entry.Mid(4)};
}

char16_t Folded(char16_t ch) {
    // Folds only the letters a to z; every other character is compared as it is.
    return ch >= u'a' && ch <= u'z' ? char16_t(ch - u'a' + u'A') : ch;
}

bool BeginsNoCase(const CString& text, const CString& prefix) {
    if (text.GetLength() < prefix.GetLength()) {
        return false;
    }
    for (int i = 0; i < prefix.GetLength(); ++i) {
        if (Folded(text[i]) != Folded(prefix[i])) {
            return false;
        }
    }
    return true;
}

CString Item(const CString& text) {
    return text + CString(u' ', kItemBlanks);
}

void InsertSorted(CStringArray& items, const CString& item) {
    // upper_bound places an item after those that compare equal, so equal items keep the order of
    // the list text.
    const auto place = std::upper_bound(
        items.begin(), items.end(), item,
        [](const CString& a, const CString& b) { return platform::CompareComboText(a, b) < 0; });
    items.insert(place, item);
}

// The first entry for which `matches` holds, or the end.
template <class Matches>
CStringArray::iterator FirstOf(CStringArray& entries, const CString& code, Matches matches) {
    return std::find_if(entries.begin(), entries.end(),
                        [&](const CString& entry) { return matches(entry, code); });
}

// Applies one update; an item is made of code and name by `make`.
template <class Matches, class Make>
void Apply(CStringArray& entries, const Update& update, Matches matches, Make make) {
    // The letters are case-sensitive: a lower-case "u" falls to the default and changes nothing. U
    // and D act on the first match only, and do nothing when there is none.
    switch (update.operation) {
        case u'A':
            entries.push_back(make(update));
            return;
        case u'U':
        case u'D': {
            const auto found = FirstOf(entries, update.code, matches);
            if (found == entries.end()) {
                return;
            }
            if (update.operation == u'U') {
                *found = make(update);
            } else {
                entries.erase(found);
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace

CStringArray BankEntries(const CString& bankListText) {
    CStringArray entries;
    SplitCString(bankListText, u"#", entries);
    return entries;
}

CStringArray BankCodeItems(const CString& bankListText, const CStringArray& bankUpdates,
                           int hasBankUpdates, const BankCodeRule& rule) {
    CStringArray parts = BankEntries(bankListText);
    const int lastHash = bankListText.ReverseFind(u'#');
    // Without any "#", ReverseFind gives -1, so the tail starts at 0 and is the whole text. When
    // the text ends in "#" there is no tail to add.
    if (rule.takeTail && lastHash + 1 < bankListText.GetLength()) {
        parts.push_back(bankListText.Mid(lastHash + 1));
    }
    CStringArray items;
    for (const CString& part : parts) {
        // The length is that of the whole part, code included: with shortestPart 4, a bare "123"
        // is dropped and "123X" is kept.
        if (part.GetLength() < rule.shortestPart ||
            (rule.leaveOut700 && part.Left(3) == kOwnBank)) {
            continue;
        }
        if (rule.sorted) {
            InsertSorted(items, Item(part));
        } else {
            items.push_back(Item(part));
        }
    }
    // Inserted after the banks, so that no bank sorts before it.
    items.insert(items.begin(), Item(kPlaceholder));
    // Only the value 1 turns the updates on; any other leaves the list as built.
    if (hasBankUpdates != 1) {
        return items;
    }
    // Updates skip the filters and the sorting above: an added bank lands at the end, even with a
    // short name or the code left out before.
    for (const CString& entry : bankUpdates) {
        Apply(items, Parse(entry), BeginsNoCase,
              [](const Update& update) { return Item(update.code + update.name); });
    }
    return items;
}

void ApplyBankUpdates(CStringArray& entries, const CStringArray& bankUpdates) {
    const auto sameCode = [](const CString& entry, const CString& code) {
        return entry.Left(3) == code;
    };
    for (const CString& entry : bankUpdates) {
        Apply(entries, Parse(entry), sameCode,
              [](const Update& update) { return update.code + update.name; });
    }
}

CString LookupBankName(const CString& bankListText, const CString& code,
                       const CStringArray* updates) {
    CStringArray entries = BankEntries(bankListText);
    if (updates != nullptr) {
        ApplyBankUpdates(entries, *updates);
    }
    // A longer code, such as a bank with its branch, is cut to the bank part: "1230045" looks up
    // "123".
    const CString wanted = code.Left(3);
    for (const CString& entry : entries) {
        if (entry.Left(3) == wanted) {
            return entry;
        }
    }
    return {};
}

CString DepositBankOf(const CString& item) {
    // "123Name" followed by its blanks becomes "12300000".
    return item.Left(3) + u"00000";
}

}  // namespace bank_list
