/*
 * Checks the text functions behind the frequent-account windows, without opening any window. Most
 * tests run a table of inputs with expected results through one function and print the failing
 * input. One group decides whether a comment or an e-mail address is acceptable; the other splits
 * an entry into its parts and turns it into columns, back into an entry, or into the records of
 * the result text.
 */
#include "services/FrequentAccountTexts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "services/FrequentAccountFilters.h"
#include "session/TextHelpers.h"

// Shows a text as UTF-8 in failure messages.
static void PrintTo(const CString& text, std::ostream* out) {
    *out << '"' << text.ToUtf8() << '"';
}

namespace {

struct CommentCase {
    const char16_t* comment;
    int code;
};

// Words are found anywhere in the text and in any case, so "Selection" gives the code of "select"
// and "王DROP" that of "drop". Zero means acceptable, which includes an empty comment, blanks and
// semicolons.
TEST(CheckCommentWords, EachWordAndCharacterHasItsCode) {
    const CommentCase cases[] = {
        {u"select", -1},
        {u"update", -2},
        {u"delete", -3},
        {u"drop", -4},
        {u"exec", -5},
        {u"where", -6},
        {u"insert", -7},
        {u"create", -8},
        {u"backup", -9},
        {u"having", -11},
        {u"truncate", -12},
        {u"dropselect", -1},  // the first word of the table decides, not the
                              // first in the text
        {u"Selection", -1},
        {u"王DROP", -4},
        {u"王小明", 0},
        {u"Alice", 0},
        {u"", 0},
        {u"a;b", 0},
        {u"a b", 0},
    };
    for (const CommentCase& c : cases) {
        EXPECT_EQ(CheckCommentWords(c.comment), c.code) << CString(c.comment).ToUtf8();
    }
    // All of these characters share the code -13. The size check guards the literal, where a wrong
    // escape would silently drop or merge characters.
    const std::u16string characters = u"~!@#$%^&*()_+-={}[]\\|'<>,.?/`\"";
    ASSERT_EQ(characters.size(), 30u);
    for (const char16_t ch : characters) {
        EXPECT_EQ(CheckCommentWords(CString(u"王") + ch), -13) << char(ch);
    }
}

// Comments go between tags in the record, so these three characters would break its structure.
// Words and other punctuation do not count here: "drop_me." passes, although CheckCommentWords
// refuses it.
TEST(CommentBreaksRecord, MarkupCharactersOnly) {
    EXPECT_TRUE(CommentBreaksRecord(u"a<b"));
    EXPECT_TRUE(CommentBreaksRecord(u"x>"));
    EXPECT_TRUE(CommentBreaksRecord(u"&amp"));
    EXPECT_FALSE(CommentBreaksRecord(u"drop_me."));
}

struct EmailCase {
    const char* address;
    int valid;
};

// The domain needs a dot inside it, so "a@b" fails, and no part may be empty apart from what
// follows a final dot.
TEST(IsValidEmail, FollowsTheAddressRules) {
    const EmailCase cases[] = {
        {"a@b.c", 1},
        {"a.b@c.d", 1},
        {"a@b.c.", 1},         // a domain may end with a dot
        {"\"a b\"@x.y", 0},    // a blank in a quoted string is not printable
        {"\"a\\ b\"@x.y", 1},  // a backslash and a blank are a pair
        {"\"ab\"@x.y", 1},
        {"\"a\".b@x.y", 1},  // the local part goes on after the quoted string
        {"a.\"b\"@x.y", 1},  // a quote opens after a dot
        {"\"a\"b@x.y", 0},   // only "@" or "." may follow the quoted string
        {"a\"b\"@x.y", 0},   // a quote in the middle is special
        {"\"a@x.y", 0},      // the text ends inside the quoted string
        {"\"a\\\"@x.y", 1},  // a backslash does not hold the quote back
        {"", 0},
        {"a", 0},
        {"a@b", 0},
        {"@b.c", 0},
        {"a.@b.c", 0},
        {"a@.b", 0},
        {"a@b..c", 0},
        {"a@", 0},
        {"a b@c.d", 0},
        {"a@b(c.d", 0},
        {"a@b[c].d", 0},
        {"a@b@c.d", 0},
        {"a;b@c.d", 1},  // the semicolon is not special
    };
    for (const EmailCase& c : cases) {
        EXPECT_EQ(IsValidEmail(c.address), c.valid) << c.address;
    }
    // The function works on bytes, and those of a character in code page 950 are refused.
    EXPECT_EQ(IsValidEmail(CStringToBig5(u"王@b.c")), 0);
    // The length is given explicitly (5 characters, the zero byte and 4 more make 10), or the
    // string would end at the zero byte and the case would test nothing new.
    EXPECT_EQ(IsValidEmail(std::string("a@b.c\0junk", 10)), 1);  // up to the zero byte
}

// The answer is 100 for refused and 0 for accepted, with no code for the reason. A hyphen is
// refused on either side of the "@".
TEST(CheckEmailWords, RefusesWordsAndCharacters) {
    EXPECT_EQ(CheckEmailWords(u"a-b@x.y"), 100);
    EXPECT_EQ(CheckEmailWords(u"a@x-y.z"), 100);
    EXPECT_EQ(CheckEmailWords(u"a_b@x.y"), 0);
    EXPECT_EQ(CheckEmailWords(u"a.b@x.y"), 0);
    EXPECT_EQ(CheckEmailWords(u"drop@x.y"), 100);
    EXPECT_EQ(CheckEmailWords(u"TRUNCATE@x.y"), 100);
    // The 30 characters refused in a comment less "@", "_" and ".", which an address may contain:
    // 27.
    const std::u16string characters = u"~!#$%^&*()+-={}[]\\|'<>,?/`\"";
    ASSERT_EQ(characters.size(), 27u);
    for (const char16_t ch : characters) {
        EXPECT_EQ(CheckEmailWords(CString(u"a@b.c") + ch), 100) << char(ch);
    }
}

TEST(SplitCStringWithTail, KeepsTheTextAfterTheLastDelimiter) {
    struct Case {
        const char16_t* text;
        const char16_t* delimiter;
        CStringArray parts;
    };
    const Case cases[] = {
        {u"a\nb\nc", u"\n", {u"a", u"b", u"c"}},
        {u"a\nb\n", u"\n", {u"a", u"b", u""}},
        {u"abc", u"\n", {u"abc"}},
        {u"", u"\n", {u""}},
        {u"\n\n", u"\n", {u"", u"", u""}},
        {u"a;;b", u";", {u"a", u"", u"b"}},
        {u"a--b", u"--", {u"a", u"b"}},
    };
    for (const Case& c : cases) {
        // Starts with an old element to show that the array is replaced and not appended to. A
        // text with n delimiters gives n + 1 parts, empty ones included, so an empty text still
        // gives one.
        CStringArray parts{u"stale"};
        EXPECT_EQ(SplitCStringWithTail(parts, c.text, c.delimiter),
                  static_cast<int>(c.parts.size()));
        EXPECT_EQ(parts, c.parts) << CString(c.text).ToUtf8();
    }
    CStringArray parts{u"stale"};
    // An empty delimiter cannot split anything: the result is 0 and the array is emptied, rather
    // than holding the whole text.
    EXPECT_EQ(SplitCStringWithTail(parts, u"a\nb", u""), 0);
    EXPECT_TRUE(parts.empty());
}

TEST(FrequentAccountListText, RecordsByTheEntriesParts) {
    struct Case {
        const char16_t* entry;
        const char16_t* record;
    };
    const Case cases[] = {
        {u"812123\nnull\nnull",
         u"<rec><bank>812</bank><acc>123</acc><comment></comment>"
         u"<email></email></rec>"},
        {u"812123\nNuLl\nNULL",
         u"<rec><bank>812</bank><acc>123</acc><comment></comment>"
         u"<email></email></rec>"},
        {u"812123", u"<rec><bank>812</bank><acc>123</acc></rec>"},
        {u"812123\n", u"<rec><bank>812</bank><acc>123</acc></rec>"},
        {u"812123\n房租\n", u"<rec><bank>812</bank><acc>123</acc><comment>房租</comment></rec>"},
        {u"812123\n\na@b.c", u"<rec><bank>812</bank><acc>123</acc><email>a@b.c</email></rec>"},
        {u"70", u"<rec><bank>70</bank><acc></acc></rec>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrequentAccountListText({c.entry}),
                  CString(u"<Darvelox>") + c.record + u"</Darvelox>")
            << CString(c.entry).ToUtf8();
    }
    EXPECT_EQ(FrequentAccountListText({}), u"<Darvelox></Darvelox>");
}

// The account stays text, so the leading zeros of 0001234 are kept. EntryText writes "null" for
// each empty column, so a trip through both functions lowers "NULL" and would give a bare "700123"
// two "null" parts.
TEST(EntryColumns, NullAndMissingPartsAreEmpty) {
    const AccountEntryColumns columns = EntryColumns(u"8120001234\nNULL\nnull");
    EXPECT_EQ(columns.bank, u"812");
    EXPECT_EQ(columns.account, u"0001234");
    EXPECT_EQ(columns.comment, u"");
    EXPECT_EQ(columns.email, u"");
    EXPECT_EQ(EntryText(columns), u"8120001234\nnull\nnull");
    const AccountEntryColumns bare = EntryColumns(u"700123");
    EXPECT_EQ(bare.account, u"123");
    EXPECT_EQ(bare.comment, u"");
    EXPECT_EQ(EntryText({u"700", u"1", u"租", u"a@b.c"}), u"7001\n租\na@b.c");
}

}  // namespace
