/*
 * Checks the plain rules around entering a transfer: amount limits, account numbers, the
 * verification code, lines of account lists and a field filled from a virtual keypad. The rule
 * tests are largely tables, where each row pairs an input with its expected result and one loop
 * runs them, printing the input on failure. The list tests work in both directions: raw records
 * become display lines, and an account is read back out of a line or record. The keypad field test
 * alone carries state from step to step, and its keypad needs InitKey and then Generate before a
 * key can be appended.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "toolkit/KeypadField.h"
#include "toolkit/PictureControl.h"
#include "toolkit/TransferChecks.h"
#include "toolkit/TransferLists.h"
#include "toolkit/VirtualKeypad.h"
#include "window/HeadlessHost.h"

namespace {

// Parsing skips leading blanks, stops at the first character that is not a digit and clamps at the
// 64-bit maximum, so "  42abc" gives 42. Text without a number counts as 0.
TEST(TransferChecks, LimitsReadAsAtoiInSixtyFourBits) {
    struct Case {
        const char* text;
        LimitPolicy policy;
        std::optional<std::int64_t> limit;
    };
    // The policy decides what a parsed value means. AboveZero turns 0 and negatives into no limit,
    // ZeroMeans30000 replaces exactly 0 and so lets -5 through, and NoDefault hands back the 0
    // itself.
    const Case cases[] = {
        {"3000", LimitPolicy::AboveZero, 3000},
        {"0", LimitPolicy::AboveZero, std::nullopt},
        {"", LimitPolicy::AboveZero, std::nullopt},
        {"null", LimitPolicy::AboveZero, std::nullopt},
        {"-5", LimitPolicy::AboveZero, std::nullopt},
        {"  42abc", LimitPolicy::AboveZero, 42},
        {"9999999999", LimitPolicy::AboveZero, 9999999999},
        {"99999999999999999999", LimitPolicy::AboveZero, INT64_MAX},
        {"0", LimitPolicy::ZeroMeans30000, 30000},
        {"null", LimitPolicy::ZeroMeans30000, 30000},
        {"-5", LimitPolicy::ZeroMeans30000, -5},
        {"", LimitPolicy::NoDefault, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AmountLimit(c.text, c.policy), c.limit) << c.text;
    }
    // The amount is zero-padded to five digits, so 3000 prints as 03000. Longer amounts print
    // whole, and 3000000000 would not fit a signed 32-bit integer.
    EXPECT_EQ(LimitRefusal(3000), u"轉帳金額不可超過 03000, 請重新輸入");
    EXPECT_EQ(LimitRefusal(3000000000), u"轉帳金額不可超過 3000000000, 請重新輸入");
}

TEST(TransferChecks, AccountRules) {
    struct Case {
        AccountRule rule;
        const char16_t* digits;
        const char16_t* lengthRefusal;  // null: the length passes
        bool checkDigits;
    };
    const char16_t* const not14 = u"請輸入14位轉入帳號";
    const char16_t* const under8 = u"請輸入8位轉入帳號";
    // The check digits here fit 11 minus the weighted sum modulo 11, with weights rising from 2 at
    // the left. For 123456 the sum is 2+6+12+20+30+42 = 112, the remainder is 2 and the check
    // digit 9. A sum of 0 gives 11, written as 1, which is why the half 0000001 passes.
    const Case cases[] = {
        {AccountRule::Exact14Halves, u"12345690000001", nullptr, true},
        {AccountRule::Exact14Halves, u"12345600000001", nullptr, false},  // first half wrong
        {AccountRule::Exact14Halves, u"12345690000002", nullptr, false},  // second half wrong
        {AccountRule::Exact14Halves, u"1234569000000", not14, false},
        {AccountRule::Exact14Halves, u"123456900000012", not14, false},
        {AccountRule::AtLeast8Whole, u"12345678", nullptr, true},
        {AccountRule::AtLeast8Whole, u"12345670", nullptr, false},
        {AccountRule::AtLeast8Whole, u"1234567", under8, false},
        // 14 digits from a list: one check digit over all of them (weights 2 to 14).
        {AccountRule::AtLeast8Whole, u"12345678901238", nullptr, true},
        {AccountRule::AtLeast8Whole, u"12345690000001", nullptr, false},
    };
    for (const Case& c : cases) {
        const CString digits(c.digits);
        const char16_t* refusal = AccountLengthRefusal(c.rule, std::size_t(digits.GetLength()));
        // Null and text are both mapped to CString, so the comparison is by content and not by
        // pointer. A passing length becomes the empty string on both sides.
        EXPECT_EQ(refusal == nullptr ? CString() : CString(refusal),
                  c.lengthRefusal == nullptr ? CString() : CString(c.lengthRefusal))
            << digits.ToUtf8();
        // Check digits are tested only once the length has passed, so checkDigits has no effect in
        // rows that expect a length refusal.
        if (refusal == nullptr) {
            EXPECT_EQ(AccountCheckDigitsPass(c.rule, digits), c.checkDigits) << digits.ToUtf8();
        }
    }
}

TEST(TransferChecks, VerifyCode) {
    EXPECT_EQ(VerifyCodeRefusal(u"123456", u"123456"), nullptr);
    EXPECT_EQ(CString(VerifyCodeRefusal(u"", u"123456")), u"請輸入交易驗證碼");
    EXPECT_EQ(CString(VerifyCodeRefusal(u"12345", u"123456")), u"交易驗證碼錯誤，請重新輸入");
    EXPECT_EQ(CString(VerifyCodeRefusal(u"1234567", u"123456")), u"交易驗證碼錯誤，請重新輸入");
    // The empty entry is tested before the comparison. Two empty strings are equal, and comparing
    // first would accept a blank entry when no code exists.
    EXPECT_EQ(CString(VerifyCodeRefusal(u"", u"")), u"請輸入交易驗證碼") << "no code drawn";
}

TEST(TransferLists, ItemsAndTheirAccounts) {
    using namespace transfer_lists;
    // The trailing blanks are part of the item text, so a change in their number breaks these
    // comparisons.
    EXPECT_EQ(AgreedItem(u"12345678$王小明"), CString(u"12345678 王小明") + CString(u' ', 70));
    EXPECT_EQ(CommonItem(u"70012345690000001$房東"),
              CString(u"700-12345690000001-房東") + CString(u' ', 76));
    // Without a '$' the whole record is taken as the name, and the bank and account stay empty
    // between the dashes.
    EXPECT_EQ(CommonItem(u"房東"), CString(u"--房東") + CString(u' ', 76));
    // The first three characters are the bank. The next five, 00001, are dropped, and the
    // remaining 15 form the account shown.
    EXPECT_EQ(CardAgreedItem(u"81200001234567890123456"), u"812-234567890123456");
    EXPECT_EQ(BankAgreedItem(u"0123456789012$812 台新"),
              CString(u"812 台新 0123456789012") + CString(u' ', 60));

    struct Case {
        std::optional<ListAccount> (*accountOf)(const CString&);
        CString item;
        // Bank and account are set or absent together in each row. The loop relies on this when it
        // dereferences bank after checking only account.
        std::optional<CString> bank;
        std::optional<CString> account;
    };
    // An agreed account reports an empty bank, which differs from no result. The common and
    // bank-agreed readers want three leading bank digits: "812台新銀行" yields 812 with or without a
    // blank after it, while "台新812" and "8" yield nothing.
    const Case cases[] = {
        {AgreedAccountOf, AgreedItem(u"12345678$王小明"), CString(), CString(u"12345678")},
        {AgreedAccountOf, AgreedItem(u"12345678"), std::nullopt, std::nullopt},   // no blank
        {AgreedAccountOf, AgreedItem(u"12345678$"), std::nullopt, std::nullopt},  // cut first
        {CommonAccountOf, CommonItem(u"70012345690000001$房東"), CString(u"700"),
         CString(u"12345690000001")},
        {CommonAccountOf, CommonItem(u"房東"), std::nullopt, std::nullopt},
        {CommonAccountOf, CommonItem(u"81212345678$x"), CString(u"812"), CString(u"12345678")},
        {CommonAccountOf, CommonItem(u"8120123456789012$x"), CString(u"812"),
         CString(u"0123456789012")},
        {CommonAccountOf, CommonItem(u"8$x"), std::nullopt, std::nullopt},
        {CommonAccountOf, CommonItem(u"ab0123456789012$x"), std::nullopt, std::nullopt},
        {CommonAccountOf, CommonItem(u"8-1234$x"), std::nullopt, std::nullopt},
        {BankAgreedAccountOf, u"0123456789012$812台新銀行", CString(u"812"),
         CString(u"0123456789012")},
        {BankAgreedAccountOf, u"0123456789012$812", CString(u"812"), CString(u"0123456789012")},
        {BankAgreedAccountOf, u"0123456789012$812 台新", CString(u"812"),
         CString(u"0123456789012")},
        {BankAgreedAccountOf, u"0123456789012", std::nullopt, std::nullopt},
        {BankAgreedAccountOf, u"0123456789012$8", std::nullopt, std::nullopt},
        {BankAgreedAccountOf, u"0123456789012$台新812", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = c.accountOf(c.item);
        // ASSERT ends the test on a mismatch, so the optionals below are not dereferenced when one
        // side is empty.
        ASSERT_EQ(found.has_value(), c.account.has_value()) << c.item.ToUtf8();
        if (found) {
            EXPECT_EQ(found->bank, *c.bank) << c.item.ToUtf8();
            EXPECT_EQ(found->account, *c.account) << c.item.ToUtf8();
        }
    }
    for (const char16_t* good : {u"1", u"1234567890123456"}) {
        EXPECT_TRUE(IsKeypadAccount(good)) << CString(good).ToUtf8();
    }
    // The limits are 1 to 16 characters, ASCII digits only. Full-width digits are refused although
    // they look like numbers.
    for (const char16_t* bad : {u"", u"12345678901234567", u"1234567A", u"１２３", u"12 34"}) {
        EXPECT_FALSE(IsKeypadAccount(bad)) << CString(bad).ToUtf8();
    }
}

TEST(KeypadField, HoldsTokensUpToItsLimitAndDecodesThem) {
    // Declared first, so the host is destroyed last, after the keypad, image and field.
    platform::HeadlessHost host;
    CVKB keypad;
    ASSERT_EQ(keypad.InitKey(), 0);
    ASSERT_EQ(keypad.Generate(), 0);
    GRD_image display;
    KeypadField pin(display, 12, 3, true);
    // Append takes a key position, not a digit, and the layout is random. The lambda therefore
    // looks up where the wanted digit is currently shown.
    const auto positionOf = [&keypad](char digit) {
        for (int k = 0; k < CVKB::kPositions; ++k) {
            if (keypad.shown[std::size_t(k)] == digit) {
                return k;
            }
        }
        return -1;
    };
    EXPECT_FALSE(pin.Back());
    // The std::string matters: looping over the bare literal would also visit its terminating
    // zero, which no key shows.
    for (const char digit : std::string("4071")) {
        pin.Append(keypad, positionOf(digit));
    }
    EXPECT_EQ(pin.Count(), 3) << "the fourth digit is past the limit";
    EXPECT_TRUE(pin.IsFull());
    // The field stores tokens, so reading digits needs the same keypad that issued them, with no
    // new layout in between.
    EXPECT_EQ(pin.Digits(keypad), "407");
    EXPECT_EQ(pin.mask, u"***");
    EXPECT_FALSE(pin.Append(keypad, 10)) << "no such key";
    EXPECT_TRUE(pin.Back());
    EXPECT_EQ(pin.Digits(keypad), "40");
    EXPECT_EQ(pin.mask, u"**");
    pin.Clear();
    EXPECT_TRUE(pin.IsEmpty());
    EXPECT_EQ(pin.mask, u"");
    EXPECT_EQ(pin.Digits(keypad), "");
}

}  // namespace
