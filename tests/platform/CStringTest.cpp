/*
 * Pins down the string class at its edges: positions and counts out of range are clamped, a failed
 * search answers -1, and an edit changes the text in place and returns a count or the new length.
 * In the editing test each expectation starts from the text that the call before it left, so its
 * lines cannot be reordered.
 */
#include "base/CString.h"

#include <gtest/gtest.h>

TEST(CString, PositionsAndCountsAreClamped) {
    const CString text(u"012345");
    EXPECT_EQ(text.Left(-1), u"");
    EXPECT_EQ(text.Left(3), u"012");
    EXPECT_EQ(text.Left(99), u"012345");
    EXPECT_EQ(text.Right(2), u"45");
    EXPECT_EQ(text.Right(99), u"012345");
    EXPECT_EQ(text.Right(-5), u"");
    EXPECT_EQ(text.Mid(4), u"45");
    EXPECT_EQ(text.Mid(99), u"");
    // The start is clamped to 0 but the count stays 2, so the two places before the text do not
    // use it up.
    EXPECT_EQ(text.Mid(-2, 2), u"01");
    EXPECT_EQ(text.Mid(2, 99), u"2345");
    EXPECT_EQ(text.Mid(2, -1), u"");
    EXPECT_EQ(text.GetAt(6), u'\0');
    EXPECT_EQ(text.GetAt(-1), u'\0');
    EXPECT_EQ(CString().Mid(3, 3), u"");
}

TEST(CString, Searching) {
    const CString text(u"a-b-c");
    EXPECT_EQ(text.Find(u'-'), 1);
    // The search starts at 2, but the answer still counts from the beginning of the text.
    EXPECT_EQ(text.Find(u'-', 2), 3);
    EXPECT_EQ(text.Find(u'-', 99), -1);
    EXPECT_EQ(text.Find(u"b-c"), 2);
    EXPECT_EQ(text.Find(u"x"), -1);
    EXPECT_EQ(text.ReverseFind(u'-'), 3);
    // The order within the set does not matter: b at 2 comes before c at 4.
    EXPECT_EQ(text.FindOneOf(u"cb"), 2);
    EXPECT_EQ(CString(u"123ab").SpanIncluding(u"0123456789"), u"123");
}

TEST(CString, Editing) {
    CString text(u"a$b$c");
    EXPECT_EQ(text.Replace(u'$', u' '), 2);
    EXPECT_EQ(text, u"a b c");
    EXPECT_EQ(text.Replace(u" b ", u"--"), 1);
    EXPECT_EQ(text, u"a--c");
    // An empty pattern matches nowhere, so the text is still "a--c" for the next call.
    EXPECT_EQ(text.Replace(u"", u"x"), 0);
    EXPECT_EQ(text.Remove(u'-'), 2);
    EXPECT_EQ(text, u"ac");
    // 99 is clamped to the end, giving "ac!" with length 3, and -3 to the front, giving "<ac!"
    // with length 4.
    EXPECT_EQ(text.Insert(99, u'!'), 3);
    EXPECT_EQ(text.Insert(-3, u"<"), 4);
    EXPECT_EQ(text, u"<ac!");
    EXPECT_EQ(text.Delete(1, 99), 1);
    EXPECT_EQ(text.Delete(5, 1), 1);
    EXPECT_EQ(text, u"<");
    // Writing past the end is ignored and does not lengthen the text.
    text.SetAt(5, u'x');
    EXPECT_EQ(text, u"<");
}

TEST(CString, TrimTakesWhiteSpaceTheIdeographicSpaceIncluded) {
    CString text(u"\u3000 12 \u3000ab \t\u3000");
    text.TrimRight();
    EXPECT_EQ(text, u"\u3000 12 \u3000ab");
    text.TrimLeft();
    EXPECT_EQ(text, u"12 \u3000ab");
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"   ", u""},
        {u"\u3000\u3000 \u3000", u""},
        {u"\t\n\v\f\r x \r\n", u"x"},
        {u"\u00A0\u2003x\u2028\u205F", u"x"},
        {u"\u200Bx\uFF3F", u"\u200Bx\uFF3F"},  // zero width space and fullwidth low line stay
        {u"\u4E2D \u6587", u"\u4E2D \u6587"},
    };
    for (const auto& [before, after] : cases) {
        EXPECT_EQ(CString(before).Trim(), after);
    }
    EXPECT_EQ(CString(u"xxaxx").Trim(u"x"), u"a");
}

TEST(CString, CaseAndFormat) {
    EXPECT_EQ(CString(u"aB1").MakeUpper(), u"AB1");
    EXPECT_EQ(CString(u"aB1").MakeLower(), u"ab1");

    CString formatted;
    formatted.Format("%03d", 7);
    EXPECT_EQ(formatted, u"007");
    // The three bytes are one UTF-8 character; the dash of the format and the sign of -1 then
    // stand side by side.
    formatted.Format("%s-%d", "\xE5\x8F\xB0", -1);
    EXPECT_EQ(formatted, u"\u53F0--1");
    EXPECT_EQ(CString(u'0', 3) + u"1", u"0001");
    EXPECT_EQ(CString(u'0', -2), u"");
}
