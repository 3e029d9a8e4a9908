/*
 * Checks how the bank text, a run of entries each ended by "#", becomes the items of a combo box,
 * and how one bank's entry is found by its code. BankCodeItems splits the text, leaves out entries
 * by the rule it is given, sorts the rest behind a placeholder and then applies the updates if the
 * flag is set. LookupBankName works on the same text but returns the bare entry, without the
 * blanks that end each item. The text is either the built-in list or a short one written in the
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "session/ATMUtility.h"
#include "toolkit/BankCodeList.h"
#include "window/ComboOrder.h"

namespace {

using bank_list::BankCodeItems;

const CString kBlanks(u' ', bank_list::kItemBlanks);

CString BuiltInList() {
    CATMUtility state;
    state.LoadBankList();
    return state.BankListText;
}

// Compares only as many characters as the prefix has, so a three-digit code counts every item of
// that bank, whatever name follows.
int CountBeginning(const CStringArray& items, const CString& prefix) {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [&](const CString& item) {
        return item.Left(prefix.GetLength()) == prefix;
    }));
}

TEST(BankCodeList, BuiltInListByTheRulesOfEachDialog) {
    const CString list = BuiltInList() + u"999尾端測試銀行";  // a tail after the last "#"
    const CStringArray passbook = BankCodeItems(list, {}, 0, bank_list::kPassbookRule);
    const CStringArray bankCard = BankCodeItems(list, {}, 0, bank_list::kBankCardRule);

    EXPECT_EQ(passbook.size(), 214u + 1 + 1);  // the placeholder, 214 banks, the tail
    EXPECT_EQ(bankCard.size(), 214u + 1);
    for (const CStringArray* items : {&passbook, &bankCard}) {
        EXPECT_EQ(items->front(), CString(u"==選擇銀行代號==") + kBlanks);
        // Bank 700 is in the built-in text, as the lookup test shows, but both rules leave it out
        // of the items.
        EXPECT_EQ(CountBeginning(*items, u"700"), 0);
        // Starts at the second item because the placeholder is not part of the sorting. The order
        // is the one CompareComboText gives, not that of the raw character codes.
        EXPECT_TRUE(std::is_sorted(items->begin() + 1, items->end(),
                                   [](const CString& a, const CString& b) {
                                       return platform::CompareComboText(a, b) < 0;
                                   }));
        // The entry's carriage return stays in the item; the host hides it.
        EXPECT_EQ((*items)[1], CString(u"004台灣銀行\r") + kBlanks);
    }
    EXPECT_EQ(CountBeginning(passbook, u"999尾端測試銀行"), 1);
    EXPECT_EQ(CountBeginning(bankCard, u"999"), 0);

    // Parts under the shortest length are left out: 8 for the passbook, 4 for the bank card.
    const CString shortParts = u"001甲乙丙丁\r#002甲#003#";
    // The carriage return counts towards the length: 001 with four characters and the return makes
    // exactly 8 and stays under both rules. 002 has 4 and stays only for the bank card, and 003
    // has 3 and is dropped by both. With the placeholder that gives 2 and 3 items.
    EXPECT_EQ(BankCodeItems(shortParts, {}, 0, bank_list::kPassbookRule).size(), 2u);
    EXPECT_EQ(BankCodeItems(shortParts, {}, 0, bank_list::kBankCardRule).size(), 3u);
}

TEST(BankCodeList, PlaceholderStaysFirstWhatASortedBankSortsBefore) {
    // The exclamation mark and the space both have lower character codes than "=", so sorting the
    // placeholder along with the banks could move it from the top.
    const CStringArray items =
        BankCodeItems(u"!!!驚嘆銀行\r#   空白銀行\r#", {}, 0, bank_list::kBankCardRule);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Left(2), u"==");
}

TEST(BankCodeList, UpdatesActOnTheItemsPresentAtThatMoment) {
    const CString list = u"004台灣銀行\r#812台新銀行\r#822中國信託\r#";
    struct Case {
        const char* name;
        CStringArray updates;
        int hasBankUpdates;
        CStringArray banks;  // the items after the placeholder, without their blanks
    };
    const CStringArray builtIn = {u"004台灣銀行\r", u"812台新銀行\r", u"822中國信託\r"};
    // An update is a three-character code, a letter and a name, and the updates run in order. In
    // the 812 case the add puts a second 812 at the end, the update renames the first, and the
    // delete removes that first one, leaving the added item.
    const Case cases[] = {
        {"none", {}, 1, builtIn},
        {"ignored without the flag", {u"812D", u"999A新銀行"}, 0, builtIn},
        {"add appends unsorted",
         {u"001A第一"},
         1,
         {u"004台灣銀行\r", u"812台新銀行\r", u"822中國信託\r", u"001第一"}},
        {"add of a present code, then update and delete act on the first",
         {u"812A新台新", u"812U改名", u"812D"},
         1,
         {u"004台灣銀行\r", u"822中國信託\r", u"812新台新"}},
        {"update in place", {u"822U中信"}, 1, {u"004台灣銀行\r", u"812台新銀行\r", u"822中信"}},
        {"update acts on an added item",
         {u"999A甲", u"999U乙"},
         1,
         {u"004台灣銀行\r", u"812台新銀行\r", u"822中國信託\r", u"999乙"}},
        {"own bank added though left out of the list",
         {u"700A瀚岳"},
         1,
         {u"004台灣銀行\r", u"812台新銀行\r", u"822中國信託\r", u"700瀚岳"}},
        {"absent codes and other letters",
         {u"700U甲", u"700D", u"999D", u"004X乙", u"004u丙", u"00"},
         1,
         builtIn},
    };
    for (const Case& c : cases) {
        CStringArray items =
            BankCodeItems(list, c.updates, c.hasBankUpdates, bank_list::kBankCardRule);
        // Stops before the erase below, which is undefined on an empty array.
        ASSERT_FALSE(items.empty()) << c.name;
        items.erase(items.begin());
        for (CString& item : items) {
            // Checks the blanks before cutting them off, so that the expected banks can be written
            // without them.
            EXPECT_EQ(item.Right(bank_list::kItemBlanks), kBlanks) << c.name;
            item = item.Left(item.GetLength() - bank_list::kItemBlanks);
        }
        EXPECT_EQ(items, c.banks) << c.name;
    }
}

TEST(LookupBankName, WholeEntryOfTheCodeWithOrWithoutTheUpdates) {
    const CString list = BuiltInList();
    // An updated entry is the code and the new name without a carriage return, hence 004台銀 below.
    // A deleted code gives an empty name, just like an unknown one.
    const CStringArray updates = {u"004U台銀", u"999A新銀行", u"812D"};
    struct Case {
        const char* code;
        bool applyUpdates;
        CString name;
    };
    const Case cases[] = {
        {"004", false, u"004台灣銀行\r"},
        {"00412345", false, u"004台灣銀行\r"},  // IssuerId: its first three characters
        {"700", false, u"700瀚岳儲匯股份有限公司\r"},
        {"999", false, u""},
        {"", false, u""},
        {"004", true, u"004台銀"},
        {"999", true, u"999新銀行"},
        {"812", true, u""},
        {"700", true, u"700瀚岳儲匯股份有限公司\r"},
    };
    for (const Case& c : cases) {
        // A null pointer means the lookup ignores updates, so 812 is tested here only with them
        // and 004 both ways.
        EXPECT_EQ(bank_list::LookupBankName(list, CString::FromUtf8(c.code),
                                            c.applyUpdates ? &updates : nullptr),
                  c.name)
            << c.code << (c.applyUpdates ? " with updates" : "");
    }
}

}  // namespace
