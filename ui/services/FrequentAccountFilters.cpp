/*
 * Screens comments and e-mail addresses in two ways. The word checks lower a copy of the text and
 * search it for substrings, then search for single characters. The address check is a byte
 * scanner: LocalPartEnd finds the "@" that ends the local part, and ValidDomain judges what
 * follows it. Nothing is kept between calls.
 */
#include "services/FrequentAccountFilters.h"

#include <algorithm>

namespace {

struct Word {
    std::u16string_view text;
    int code;
};

// In the order they are looked for: the first that occurs decides.
constexpr Word kCommentWords[] = {
    {u"select", -1}, {u"update", -2},  {u"delete", -3},    {u"drop", -4},
    {u"exec", -5},   {u"where", -6},   {u"insert", -7},    {u"create", -8},
    {u"backup", -9}, {u"having", -11}, {u"truncate", -12},
};
constexpr int kCommentCharacterCode = -13;
constexpr std::u16string_view kCommentCharacters = u"~!@#$%^&*()_+-={}[]\\|'<>,.?/`\"";

constexpr std::u16string_view kEmailCharacters = u"~!#$%^&*()+-={}[]\\|'<>,?/`\"";
constexpr int kEmailRefused = 100;

constexpr std::u16string_view kRecordCharacters = u"<>&";

// Characters an address holds only inside a quoted string.
constexpr std::string_view kEmailSpecials = "()<>@,:\\\"[]";

CString Lowered(const CString& text) {
    CString lowered = text;
    return lowered.MakeLower();
}

bool Printable(char ch) {
    // Space, control bytes and everything from 0x7F up are refused, so no double-byte character
    // passes.
    const auto byte = static_cast<unsigned char>(ch);
    return byte >= 0x21 && byte <= 0x7E;
}

bool Plain(char ch) {
    return Printable(ch) && kEmailSpecials.find(ch) == std::string_view::npos;
}

// The end of the local part (the position of its "@"), or npos when the text has no "@" outside
// a quoted string or a character is refused.
std::size_t LocalPartEnd(std::string_view text) {
    // True at the start and right after a ".". Elsewhere a quote mark falls through to Plain,
    // which refuses it, so ab"c"@x.tw fails.
    bool quoteMayOpen = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '"' && quoteMayOpen) {
            std::size_t j = i + 1;
            for (; j < text.size() && text[j] != '"'; ++j) {
                if (text[j] == '\\' && j + 1 < text.size() && text[j + 1] == ' ') {
                    ++j;
                } else if (!Printable(text[j])) {
                    return std::string_view::npos;
                }
            }
            if (j + 1 >= text.size() || (text[j + 1] != '@' && text[j + 1] != '.')) {
                return std::string_view::npos;  // unclosed, or not followed by "@" or "."
            }
            i = j;
            quoteMayOpen = false;
            continue;
        }
        if (ch == '@') {
            return i;
        }
        if (!Plain(ch)) {
            return std::string_view::npos;
        }
        quoteMayOpen = ch == '.';
    }
    return std::string_view::npos;
}

bool ValidDomain(std::string_view domain) {
    if (domain.empty() || domain.find('.') == std::string_view::npos) {
        return false;
    }
    // Starting from "." makes a leading dot count as an empty label: ".tw" and "a..tw" fail, while
    // "a.tw." passes.
    char previous = '.';
    for (const char ch : domain) {
        if (!Plain(ch) || (ch == '.' && previous == '.')) {
            return false;
        }
        previous = ch;
    }
    return true;
}

}  // namespace

int CheckCommentWords(const CString& comment) {
    const CString lowered = Lowered(comment);
    // Table order decides, not the position in the text: "drop, then select" returns -1, because
    // "select" is looked for first.
    for (const Word& word : kCommentWords) {
        if (lowered.Find(word.text) >= 0) {
            return word.code;
        }
    }
    return comment.FindOneOf(kCommentCharacters) >= 0 ? kCommentCharacterCode : 0;
}

bool CommentBreaksRecord(const CString& comment) {
    return comment.FindOneOf(kRecordCharacters) >= 0;
}

int IsValidEmail(std::string_view address) {
    address = address.substr(0, address.find('\0'));
    const std::size_t at = LocalPartEnd(address);
    // The test for 0 must come before address[at - 1], or the index would wrap. The last test
    // refuses a local part that ends in a dot.
    if (at == std::string_view::npos || at == 0 || address[at - 1] == '.') {
        return 0;
    }
    return ValidDomain(address.substr(at + 1)) ? 1 : 0;
}

int CheckEmailWords(const CString& address) {
    const CString lowered = Lowered(address);
    const bool word = std::any_of(std::begin(kCommentWords), std::end(kCommentWords),
                                  [&](const Word& w) { return lowered.Find(w.text) >= 0; });
    return word || address.FindOneOf(kEmailCharacters) >= 0 ? kEmailRefused : 0;
}
