#pragma once

#include "base/CString.h"

// The texts of the frequent transferee accounts. An entry text is one account as the page sends
// it: the 3-digit bank code directly followed by the account, a line feed, the comment, a line
// feed, the e-mail addresses; "null" (in any letter case) stands for no comment or no e-mail. The
// list text and the record text are what the page gets back: "<Darvelox>", one "<rec>" an
// account, "</Darvelox>", the values put in as they are.

// Empties `parts` and appends every part of the text that the delimiter ends, then the rest after
// the last delimiter, also when it is empty. Returns the number of parts; 0 for an empty
// delimiter.
int SplitCStringWithTail(CStringArray& parts, const CString& text, const CString& delimiter);

// The four columns of an entry: a part that is "null" (in any letter case) or missing is empty.
struct AccountEntryColumns {
    CString bank;
    CString account;
    CString comment;
    CString email;
};
AccountEntryColumns EntryColumns(const CString& entry);
// The entry text of four columns, "null" for an empty comment or e-mail.
CString EntryText(const AccountEntryColumns& columns);

// The list text of the entries in order. A comment or e-mail part that is missing or empty gives
// no element, "null" an empty one.
CString FrequentAccountListText(const CStringArray& entries);

// The text of one account, both elements always present.
CString FrequentAccountRecordText(const CString& bankCode, const CString& account,
                                  const CString& comment, const CString& email);
