/*
 * Converts accounts between the entry text, its four columns and the tagged text returned to the
 * page. Reading goes through SplitCStringWithTail, whose parts are then picked by index, a missing
 * one counting as empty. EntryText reverses EntryColumns, except that an absent or empty comment
 * or e-mail is written as "null".
 */
#include "services/FrequentAccountTexts.h"

namespace {

constexpr const char16_t* kLineFeed = u"\n";
constexpr const char16_t* kNull = u"null";

bool IsNull(const CString& part) {
    CString lowered = part;
    return lowered.MakeLower() == kNull;
}

CString PartOf(const CStringArray& parts, std::size_t index) {
    return index < parts.size() ? parts[index] : CString();
}

CString ColumnOf(const CStringArray& parts, std::size_t index) {
    const CString part = PartOf(parts, index);
    return IsNull(part) ? CString() : part;
}

CString Element(const char16_t* name, const CString& part) {
    if (part.IsEmpty()) {
        return {};
    }
    const CString value = IsNull(part) ? CString() : part;
    return CString(u"<") + name + u">" + value + u"</" + name + u">";
}

CString OrNull(const CString& column) {
    return column.IsEmpty() ? CString(kNull) : column;
}

}  // namespace

int SplitCStringWithTail(CStringArray& parts, const CString& text, const CString& delimiter) {
    parts.clear();
    // An empty delimiter would never move the start forward, so it is turned away first.
    if (delimiter.IsEmpty()) {
        return 0;
    }
    int start = 0;
    for (int found = text.Find(delimiter, 0); found >= 0; found = text.Find(delimiter, start)) {
        parts.push_back(text.Mid(start, found - start));
        start = found + delimiter.GetLength();
    }
    // The rest is added even when empty: "a\n" gives "a" and "", and an empty text gives one empty
    // part.
    parts.push_back(text.Mid(start));
    return static_cast<int>(parts.size());
}

AccountEntryColumns EntryColumns(const CString& entry) {
    CStringArray parts;
    SplitCStringWithTail(parts, entry, kLineFeed);
    const CString first = PartOf(parts, 0);
    // "0041234\nRent\nnull" gives 004, 1234, Rent and an empty e-mail. Parts after the third are
    // ignored.
    return {first.Left(3), first.Mid(3), ColumnOf(parts, 1), ColumnOf(parts, 2)};
}

CString EntryText(const AccountEntryColumns& columns) {
    return columns.bank + columns.account + kLineFeed + OrNull(columns.comment) + kLineFeed +
           OrNull(columns.email);
}

CString FrequentAccountListText(const CStringArray& entries) {
    CString text = u"<Darvelox>";
    for (const CString& entry : entries) {
        // Splits the entry itself instead of using EntryColumns, which makes "null" and a missing
        // part both empty; Element needs to tell them apart.
        CStringArray parts;
        SplitCStringWithTail(parts, entry, kLineFeed);
        const CString first = PartOf(parts, 0);
        text += u"<rec><bank>" + first.Left(3) + u"</bank><acc>" + first.Mid(3) + u"</acc>";
        text += Element(u"comment", PartOf(parts, 1)) + Element(u"email", PartOf(parts, 2));
        text += CString(u"</rec>");
    }
    return text + u"</Darvelox>";
}

CString FrequentAccountRecordText(const CString& bankCode, const CString& account,
                                  const CString& comment, const CString& email) {
    return u"<Darvelox><rec><bank>" + bankCode + u"</bank><acc>" + account + u"</acc><comment>" +
           comment + u"</comment><email>" + email + u"</email></rec></Darvelox>";
}
