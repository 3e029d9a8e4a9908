/*
 * Exercises the text helpers: the account check digit, splitting at a delimiter, conversion
 * between CP950, UTF-8 and UTF-16, and comparison without regard to case. The wider input sets sit
 * in tables that one loop runs through, printing the row's text when it fails. The tests share no
 * state and can run in any order. The edge rows (empty text, an embedded zero, an unmappable
 * character) fix behavior that callers may depend on.
 */
#include "session/TextHelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(CheckAccountDigit, ModulusElevenWithRisingWeights) {
    struct Case {
        const char16_t* digits;
        int valid;
    };
    // The rows fit check digit = (11 - sum % 11) % 10, with weights rising from 2 at the leftmost
    // digit: 3141599 gives 3x2 + 1x3 + 4x4 + 1x5 + 5x6 + 9x7 = 123. Remainders 0 and 10 both lead
    // to digit 1.
    const Case cases[] = {
        {u"3141599", 1},  // sum 123, remainder 2, check digit 9
        {u"3141590", 0},
        {u"0000001", 1},  // remainder 0: check digit 1
        {u"0000000", 0},
        {u"6000000", 1},  // sum 12, remainder 1: check digit 0
        {u"6000001", 0},
        {u"5000001", 1},   // sum 10, remainder 10: check digit 1
        {u"10000009", 1},  // eight digits: sum 2, check digit 9
        {u"10000000", 0},
        {u"1x00002", 1},  // not a digit: the same arithmetic (sum 2 + 72 x 3 = 218, check digit 2)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckAccountDigit(c.digits), c.valid) << CString(c.digits).ToUtf8();
    }
}

TEST(CheckAccountDigit, EmptyTextIsAnInvalidArgument) {
    EXPECT_THROW(CheckAccountDigit(u""), std::invalid_argument);
}

TEST(SplitCString, OnlyPiecesEndedByTheDelimiter) {
    struct Case {
        const char16_t* text;
        const char16_t* delimiter;
        CStringArray pieces;
    };
    const Case cases[] = {
        {u"a;b;", u";", {u"a", u"b"}},
        {u"a;b", u";", {u"a"}},
        {u";;", u";", {u"", u""}},
        {u"abc", u";", {}},
        {u"", u";", {}},
        {u"004\u53F0\r#005\u571F\r#", u"#", {u"004\u53F0\r", u"005\u571F\r"}},
        {u"a;b;", u"", {}},
    };
    for (const Case& c : cases) {
        // The stale piece proves that the call replaces the array's content, also in the rows that
        // yield no piece.
        CStringArray pieces{u"stale"};
        const int count = SplitCString(c.text, c.delimiter, pieces);
        EXPECT_EQ(pieces, c.pieces) << CString(c.text).ToUtf8();
        EXPECT_EQ(count, static_cast<int>(c.pieces.size()));
    }
}

TEST(TextConversions, Cp950AndUtf8) {
    const std::string big5 = "\xA5\x78\xC6\x57\xBB\xC8\xA6\xE6";  // 台灣銀行
    const char* utf8 = "\xE5\x8F\xB0\xE7\x81\xA3\xE9\x8A\x80\xE8\xA1\x8C";
    EXPECT_EQ(Big5ToCString(big5), u"\u53F0\u7063\u9280\u884C");
    EXPECT_EQ(CStringToBig5(Big5ToCString(big5)), big5);
    EXPECT_EQ(Utf8ToBig5(utf8), big5);
    EXPECT_EQ(Utf8ToCString(utf8), u"\u53F0\u7063\u9280\u884C");
    EXPECT_EQ(Big5ToCString(""), u"");
    EXPECT_EQ(Utf8ToBig5(""), "");
}

TEST(TextConversions, UnmappableCharacterBecomesTheReplacementNotAnError) {
    // The literal is split because a hex escape takes in the hex digits that follow it, here the
    // "b". The emoji is a surrogate pair in UTF-16, yet yields one '?'.
    EXPECT_EQ(Utf8ToBig5("a\xF0\x9F\x98\x80"
                         "b"),
              "a?b");
    EXPECT_EQ(CStringToBig5(u"\u00E9t\u00E9"), "?t?");
}

TEST(TextConversions, TextEndsAtItsFirstZeroByte) {
    // The explicit length 5 carries the zero into the string; a bare literal would already stop
    // there.
    EXPECT_EQ(Big5ToCString(std::string("ab\0cd", 5)), u"ab");
    EXPECT_EQ(CStringToBig5(std::u16string(u"ab\0cd", 5)), "ab");
}

TEST(EqualsIgnoreCase, SameLengthAndSameLettersWhateverTheirCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // 0xA4 and 0xC4 lie 0x20 apart, like 'A' and 'a', so that row shows that only ASCII letters
    // are folded.
    const Case cases[] = {
        {"null", "NULL", true}, {"null", "null#", false},       {"", "", true},
        {"", "a", false},       {"NuLl", "nUlL", true},         {"null", "nul!", false},
        {"a1-_", "A1-_", true}, {"\xA4\xA4", "\xA4\xA4", true}, {"\xA4", "\xC4", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}
