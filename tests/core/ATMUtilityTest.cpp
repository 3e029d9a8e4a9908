/*
 * Checks the state object of a session from construction to teardown, then the bank list it reads
 * from a resource. The list is tested twice: first as raw code page 950 bytes, then as the UTF-16
 * text LoadBankList makes of it, so a failure shows whether the data or the conversion changed.
 * Both views must agree on 215 entries.
 */
#include "session/ATMUtility.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/DebugOutput.h"
#include "resources/ResourceData.h"
#include "session/TextHelpers.h"

TEST(ATMUtility, StartsEmptyWithAResetForm) {
    const CATMUtility state;
    EXPECT_TRUE(std::all_of(state.MessageText.begin(), state.MessageText.end(),
                            [](char c) { return c == 0; }));
    EXPECT_TRUE(std::all_of(state.LastErrorText.begin(), state.LastErrorText.end(),
                            [](char c) { return c == 0; }));
    for (const FormField& field : FormFields()) {
        EXPECT_EQ(FieldText(state.Form, field), "") << field.name;
        EXPECT_EQ(FieldText(state.Request.Form, field), "") << field.name;
    }
    EXPECT_EQ(state.Form.actTime, 0);
    EXPECT_TRUE(state.Ifd.readerName.IsEmpty());
    EXPECT_EQ(state.Ifd.context, 0);
    EXPECT_EQ(state.Ifd.card, 0);
    EXPECT_EQ(state.Ifd.lastSW, 0u);
    EXPECT_TRUE(state.CachedPinBlock.empty());
    EXPECT_TRUE(state.BankListText.IsEmpty());
    EXPECT_TRUE(state.AgreedAccounts.empty());
    EXPECT_TRUE(state.FraudWatchText.empty());
}

TEST(ATMUtility, TeardownClosesTheCardSessionInOrder) {
    // The capture has to exist before the state does, because the lines come from the destructor
    // at the end of the inner scope.
    platform::DebugCapture capture;
    { const CATMUtility state; }
    EXPECT_EQ(capture.Text(), "Call IFD_DisConnectCard\nCall IFD_DisConnectReader\n");
}

TEST(BankList, ResourceIsCodePage950WithCarriageReturns) {
    const auto bytes = resources::FindResourceData("BANK", 1058);
    ASSERT_TRUE(bytes.has_value());
    const std::string text(*bytes);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 215);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 215);
    EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_NE(text.find(Utf8ToBig5("700瀚岳儲匯股份有限公司") + "\r\n"), std::string::npos);
    EXPECT_FALSE(resources::FindResourceData("BANK", 1059).has_value());
}

TEST(BankList, LoadsEntriesEndedByCarriageReturnAndHash) {
    CATMUtility state;
    state.LoadBankList();
    CStringArray entries;
    // The text ends in "#", yet the count is 215 and not 216: the empty piece after the last
    // separator is not an entry.
    ASSERT_EQ(SplitCString(state.BankListText, u"#", entries), 215);
    EXPECT_TRUE(state.BankListText.Right(2) == u"\r#");
    EXPECT_EQ(entries.front(), u"004台灣銀行\r");
    int previous = -1;
    for (const CString& entry : entries) {
        ASSERT_GE(entry.GetLength(), 5);
        EXPECT_EQ(entry.Right(1), u"\r");
        const int code = std::stoi(entry.Left(3).ToUtf8());
        // stoi would take "12x" as 12, so the three characters are also checked to be digits.
        EXPECT_EQ(entry.Left(3).SpanIncluding(u"0123456789").GetLength(), 3);
        EXPECT_GT(code, previous) << "codes are distinct and ascending";
        previous = code;
    }
    EXPECT_NE(state.BankListText.Find(u"#700瀚岳儲匯股份有限公司\r#"), -1);

    // A second load must replace the text; appending would double the list.
    const CString first = state.BankListText;
    state.LoadBankList();
    EXPECT_EQ(state.BankListText, first);
}
