/*
 * Checks the conversions between bytes and UTF-16 for code page 950, EBCDIC 1047 and UTF-8. Text
 * that cannot be converted never makes a call fail: the code page conversions put a question mark
 * in its place, and the UTF-8 ones put U+FFFD.
 */
#include "base/CodePage.h"

#include <gtest/gtest.h>

using platform::CodePage;
using platform::MultiByteToWide;
using platform::WideToMultiByte;

TEST(CodePage, Cp950CharactersMapAsOnWindows) {
    struct Case {
        std::string bytes;
        char16_t unit;
    };
    // Each pair is tried in both directions, so an entry belongs here only if its character writes
    // back as the same two bytes.
    const Case cases[] = {
        {"\xA1\x45", u'\u2027'},
        {"\xA1\x4E", u'\uFE51'},
        {"\xA3\xE1", u'\u20AC'},
        {"\xA5\x78", u'\u53F0'},  // 台
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MultiByteToWide(CodePage::Cp950, c.bytes), std::u16string(1, c.unit)) << c.bytes;
        EXPECT_EQ(WideToMultiByte(CodePage::Cp950, std::u16string(1, c.unit)), c.bytes);
    }
    // Box drawing at F9F9 reads as Windows reads it (U+2550 itself writes back as A2A4).
    EXPECT_EQ(MultiByteToWide(CodePage::Cp950, "\xF9\xF9"), u"\u2550");
}

TEST(CodePage, Cp950RoundTripKeepsTheBytes) {
    // The second byte of a pair can lie in the ASCII range, as 78 and 57 do here, so the name
    // survives only when bytes are taken in pairs. The digits and the line end stay single bytes.
    const std::string bankName = "004\xA5\x78\xC6\x57\xBB\xC8\xA6\xE6\r\n";  // 004台灣銀行
    EXPECT_EQ(WideToMultiByte(CodePage::Cp950, MultiByteToWide(CodePage::Cp950, bankName)),
              bankName);
    EXPECT_EQ(MultiByteToWide(CodePage::Cp950, ""), u"");
    EXPECT_EQ(WideToMultiByte(CodePage::Cp950, u""), "");
}

TEST(CodePage, WhatCp950CannotHoldBecomesAQuestionMark) {
    EXPECT_EQ(WideToMultiByte(CodePage::Cp950, u"a\U0001F600b"), "a?b");  // one ? per code point
    EXPECT_EQ(WideToMultiByte(CodePage::Cp950, u"\u00E9"), "?");
    EXPECT_EQ(WideToMultiByte(CodePage::Cp950, std::u16string(u"x\xD800")),
              "x?");  // lone surrogate
    // The literal is split because the b would otherwise be read as a further digit of the
    // hexadecimal escape.
    EXPECT_EQ(MultiByteToWide(CodePage::Cp950,
                              "a\xFF"
                              "b"),
              u"a?b");
    EXPECT_EQ(MultiByteToWide(CodePage::Cp950, "a\xA5"), u"a?");  // cut in the middle
}

TEST(CodePage, Ebcdic1047) {
    EXPECT_EQ(WideToMultiByte(CodePage::Ibm1047, u"A1 "), "\xC1\xF1\x40");
    EXPECT_EQ(MultiByteToWide(CodePage::Ibm1047, "\xC1\xF1"), u"A1");
}

TEST(CodePage, Utf8AndUtf16) {
    // The three-byte sequence becomes one unit, and the four-byte one becomes a surrogate pair.
    EXPECT_EQ(platform::Utf8ToUtf16("\xE5\x8F\xB0\xF0\x9F\x98\x80"), u"\u53F0\U0001F600");
    EXPECT_EQ(platform::Utf16ToUtf8(u"\u53F0\U0001F600"), "\xE5\x8F\xB0\xF0\x9F\x98\x80");
    // Malformed UTF-8: a stray continuation byte, an overlong form, a cut sequence.
    EXPECT_EQ(platform::Utf8ToUtf16("a\x80"
                                    "b"),
              u"a\uFFFDb");
    // The whole overlong form gives one replacement character, not one for each byte.
    EXPECT_EQ(platform::Utf8ToUtf16("\xE0\x80\x80"), u"\uFFFD");
    EXPECT_EQ(platform::Utf8ToUtf16("\xE5\x8F"), u"\uFFFD");
    // A lone surrogate is written as U+FFFD, whose UTF-8 form is these three bytes.
    EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(u"\xDC00")), "\xEF\xBF\xBD");
}
