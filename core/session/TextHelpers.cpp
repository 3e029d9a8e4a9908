/*
 * Converts texts between code page 950, UTF-8 and UTF-16, and checks, splits and compares short
 * texts. Each conversion stops at the first zero character, so a text in a fixed buffer converts
 * only up to its terminator.
 */
#include "session/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>

#include "base/CodePage.h"

namespace {

std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::u16string_view UpToZero(std::u16string_view text) {
    return text.substr(0, text.find(u'\0'));
}

}  // namespace

CString Big5ToCString(std::string_view big5) {
    return CString(platform::MultiByteToWide(platform::CodePage::Cp950, UpToZero(big5)));
}

std::string CStringToBig5(const CString& text) {
    return platform::WideToMultiByte(platform::CodePage::Cp950, UpToZero(text.Str()));
}

std::string Utf8ToBig5(std::string_view utf8) {
    return platform::WideToMultiByte(platform::CodePage::Cp950,
                                     platform::Utf8ToUtf16(UpToZero(utf8)));
}

CString Utf8ToCString(std::string_view utf8) {
    return CString(platform::Utf8ToUtf16(UpToZero(utf8)));
}

// Weights start at 2 from the left and leave out the last digit, which is the check digit. For
// "1232": 1*2 + 2*3 + 3*4 = 20, 20 % 11 = 9, (11 - 9) % 10 = 2, so it matches and gives 1.
int CheckAccountDigit(const CString& digits) {
    if (digits.IsEmpty()) {
        throw std::invalid_argument("CheckAccountDigit: empty account text");
    }
    const int last = digits.GetLength() - 1;
    std::int64_t sum = 0;
    for (int i = 0; i < last; ++i) {
        sum += static_cast<std::int64_t>(digits[i] - u'0') * (i + 2);
    }
    const std::int64_t check = (11 - sum % 11) % 10;
    return (digits[last] - u'0') == check ? 1 : 0;
}

// Unlike SplitString, this empties the list first, keeps empty pieces and leaves out the text
// after the last delimiter: "a##b" gives "a" and "" and returns 2.
int SplitCString(const CString& text, const CString& delimiter, CStringArray& pieces) {
    pieces.clear();
    if (delimiter.IsEmpty()) {
        return 0;
    }
    const std::u16string_view whole = text.Str();
    const std::u16string_view delim = delimiter.Str();
    std::size_t from = 0;
    for (std::size_t at = whole.find(delim); at != std::u16string_view::npos;
         at = whole.find(delim, from)) {
        pieces.emplace_back(whole.substr(from, at - from));
        from = at + delim.size();
    }
    return static_cast<int>(pieces.size());
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // The parameters are unsigned char because std::toupper is undefined for negative values,
    // which bytes above 127 can be as plain char.
    return std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
        return std::toupper(x) == std::toupper(y);
    });
}
