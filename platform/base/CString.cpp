/*
 * Implements a text class over a std::u16string that takes int positions and counts and brings
 * them into range before the string sees them, so a bad index shortens or empties a result instead
 * of throwing. Searches turn npos into -1. Positions count UTF-16 units, not characters: Left(1)
 * of a character stored as a surrogate pair keeps half of it, which ToUtf8 then writes as U+FFFD.
 * The changing methods work in place and return the new length, the number of changes or the text
 * itself for chaining.
 */
#include "base/CString.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/CodePage.h"

namespace {

// What Trim without a set removes: the white space of Unicode, the ideographic space included.
constexpr std::u16string_view kWhitespace =
    u"\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009"
    u"\u200A\u2028\u2029\u202F\u205F\u3000";

int Clamp(int value, int low, int high) {
    return std::min(std::max(value, low), high);
}

}  // namespace

CString CString::FromUtf8(std::string_view utf8) {
    return CString(platform::Utf8ToUtf16(utf8));
}

std::string CString::ToUtf8() const {
    return platform::Utf16ToUtf8(text_);
}

// A 0 can mean a position outside the text or a zero character stored in it; compare with
// GetLength to tell them apart.
char16_t CString::GetAt(int index) const {
    if (index < 0 || index >= GetLength()) {
        return 0;
    }
    return text_[static_cast<std::size_t>(index)];
}

void CString::SetAt(int index, char16_t ch) {
    if (index >= 0 && index < GetLength()) {
        text_[static_cast<std::size_t>(index)] = ch;
    }
}

CString CString::Left(int count) const {
    return CString(text_.substr(0, static_cast<std::size_t>(Clamp(count, 0, GetLength()))));
}

CString CString::Right(int count) const {
    const int n = Clamp(count, 0, GetLength());
    return CString(text_.substr(static_cast<std::size_t>(GetLength() - n)));
}

CString CString::Mid(int first) const {
    return Mid(first, GetLength());
}

// The count is limited by what remains after the clamped start: Mid(4, 10) of "abcdef" gives "ef".
// A negative start becomes 0 without shortening the count, so Mid(-2, 3) gives "abc".
CString CString::Mid(int first, int count) const {
    const int start = Clamp(first, 0, GetLength());
    const int n = Clamp(count, 0, GetLength() - start);
    return CString(text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(n)));
}

// When every character belongs to the set, end is npos and substr returns the whole text.
CString CString::SpanIncluding(std::u16string_view charSet) const {
    const std::size_t end = text_.find_first_not_of(charSet);
    return CString(text_.substr(0, end));
}

int CString::Find(char16_t ch, int start) const {
    return Find(std::u16string_view(&ch, 1), start);
}

int CString::Find(std::u16string_view sub, int start) const {
    const int from = std::max(start, 0);
    // A start equal to the length is allowed: an empty sub is found there, any other gives -1.
    if (from > GetLength()) {
        return -1;
    }
    const std::size_t at = text_.find(sub, static_cast<std::size_t>(from));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char16_t ch) const {
    const std::size_t at = text_.rfind(ch);
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(std::u16string_view charSet) const {
    const std::size_t at = text_.find_first_of(charSet);
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(char16_t oldCh, char16_t newCh) {
    int count = 0;
    for (char16_t& ch : text_) {
        if (ch == oldCh) {
            ch = newCh;
            ++count;
        }
    }
    return count;
}

int CString::Replace(std::u16string_view oldText, std::u16string_view newText) {
    // An empty text matches at every position without moving from forward, so the loop below would
    // never end.
    if (oldText.empty()) {
        return 0;
    }
    int count = 0;
    std::u16string result;
    std::size_t from = 0;
    for (std::size_t at = text_.find(oldText); at != std::u16string::npos;
         at = text_.find(oldText, from)) {
        result.append(text_, from, at - from);
        result.append(newText);
        // The search goes on behind the match in the old text, so inserted text is not searched
        // again: replacing "aa" by "b" in "aaa" gives "ba" and returns 1. As text_ stays unchanged
        // until the end, both arguments may be views into it.
        from = at + oldText.size();
        ++count;
    }
    result.append(text_, from);
    text_ = std::move(result);
    return count;
}

int CString::Remove(char16_t ch) {
    const auto before = text_.size();
    std::erase(text_, ch);
    return static_cast<int>(before - text_.size());
}

int CString::Insert(int index, char16_t ch) {
    return Insert(index, std::u16string_view(&ch, 1));
}

// A negative index inserts at the front and one past the end appends.
int CString::Insert(int index, std::u16string_view text) {
    text_.insert(static_cast<std::size_t>(Clamp(index, 0, GetLength())), text);
    return GetLength();
}

int CString::Delete(int index, int count) {
    const int start = std::max(index, 0);
    if (start < GetLength() && count > 0) {
        // Comparing the count with the rest, instead of adding it to start, keeps a huge count
        // from overflowing.
        text_.erase(static_cast<std::size_t>(start),
                    static_cast<std::size_t>(std::min(count, GetLength() - start)));
    }
    return GetLength();
}

CString& CString::Trim() {
    return Trim(kWhitespace);
}
CString& CString::TrimLeft() {
    return TrimLeft(kWhitespace);
}
CString& CString::TrimRight() {
    return TrimRight(kWhitespace);
}
CString& CString::Trim(std::u16string_view chars) {
    return TrimRight(chars).TrimLeft(chars);
}

CString& CString::TrimLeft(std::u16string_view chars) {
    const std::size_t first = text_.find_first_not_of(chars);
    // No character outside the set means that the whole text goes.
    text_.erase(0, first == std::u16string::npos ? text_.size() : first);
    return *this;
}

CString& CString::TrimRight(std::u16string_view chars) {
    const std::size_t last = text_.find_last_not_of(chars);
    text_.erase(last == std::u16string::npos ? 0 : last + 1);
    return *this;
}

// Changes only the letters a to z, whatever the locale; accented and full-width letters stay as
// they are.
CString& CString::MakeUpper() {
    for (char16_t& ch : text_) {
        if (ch >= u'a' && ch <= u'z') {
            ch = static_cast<char16_t>(ch - u'a' + u'A');
        }
    }
    return *this;
}

CString& CString::MakeLower() {
    for (char16_t& ch : text_) {
        if (ch >= u'A' && ch <= u'Z') {
            ch = static_cast<char16_t>(ch - u'A' + u'a');
        }
    }
    return *this;
}

void CString::Format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It uses up its argument list, so it gets the copy and args
    // stays fresh for the second pass.
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string utf8(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) {
        // The size includes the terminating zero, which lands on the string's own terminator:
        // "%03d" with 7 measures 3 and passes 4. An error or an empty result leaves the text
        // empty.
        std::vsnprintf(utf8.data(), utf8.size() + 1, pattern, args);
    }
    va_end(args);
    text_ = platform::Utf8ToUtf16(utf8);
}

// Orders by the value of the UTF-16 units, not by language rules; only the sign of the result has
// a meaning.
int CString::Compare(std::u16string_view other) const {
    return std::u16string_view(text_).compare(other);
}

CString& CString::operator+=(const CString& other) {
    text_ += other.text_;
    return *this;
}

CString& CString::operator+=(std::u16string_view other) {
    text_ += other;
    return *this;
}

CString& CString::operator+=(char16_t ch) {
    text_ += ch;
    return *this;
}
