#pragma once

#include <string>
#include <string_view>
#include <vector>

// The window text of the dialog layer: a UTF-16 string with the operations of the class library
// the dialogs were written against. Positions and counts are clamped to the text, so no operation
// reads or throws past its end.
class CString {
public:
    CString() = default;
    CString(const char16_t* text)
        : text_(text != nullptr ? text : u"") {}              // NOLINT: implicit as in MFC
    CString(std::u16string text) : text_(std::move(text)) {}  // NOLINT
    CString(std::u16string_view text) : text_(text) {}        // NOLINT
    CString(char16_t ch, int count) : text_(count > 0 ? count : 0, ch) {}

    static CString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    char16_t GetAt(int index) const;
    void SetAt(int index, char16_t ch);
    char16_t operator[](int index) const { return GetAt(index); }

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(std::u16string_view charSet) const;

    int Find(char16_t ch, int start = 0) const;
    int Find(std::u16string_view sub, int start = 0) const;
    int ReverseFind(char16_t ch) const;
    int FindOneOf(std::u16string_view charSet) const;

    int Replace(char16_t oldCh, char16_t newCh);
    int Replace(std::u16string_view oldText, std::u16string_view newText);
    int Remove(char16_t ch);
    int Insert(int index, char16_t ch);
    int Insert(int index, std::u16string_view text);
    int Delete(int index, int count = 1);

    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(std::u16string_view chars);
    CString& TrimLeft(std::u16string_view chars);
    CString& TrimRight(std::u16string_view chars);
    CString& MakeUpper();
    CString& MakeLower();

    // printf-style formatting from a UTF-8 pattern; "%s" takes UTF-8 text.
    void Format(const char* pattern, ...) __attribute__((format(printf, 2, 3)));

    int Compare(std::u16string_view other) const;

    CString& operator+=(const CString& other);
    CString& operator+=(std::u16string_view other);
    CString& operator+=(char16_t ch);
    friend CString operator+(CString left, const CString& right) { return left += right; }
    friend CString operator+(CString left, const char16_t* right) { return left += CString(right); }
    friend CString operator+(const char16_t* left, const CString& right) {
        return CString(left) += right;
    }
    friend CString operator+(CString left, char16_t right) { return left += right; }
    friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
    friend bool operator==(const CString& a, const char16_t* b) {
        return a.text_ == CString(b).text_;
    }
    friend auto operator<=>(const CString& a, const CString& b) { return a.text_ <=> b.text_; }

    const std::u16string& Str() const { return text_; }
    const char16_t* GetString() const { return text_.c_str(); }
    operator std::u16string_view() const { return text_; }  // NOLINT: implicit as LPCTSTR

private:
    std::u16string text_;
};

using CStringArray = std::vector<CString>;
