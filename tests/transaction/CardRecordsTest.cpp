/*
 * Checks how a transaction form is laid out as the fixed-length byte record that the card signs.
 * One common form is adjusted by each case, passed to LayOut with a layout and its slot values,
 * and the bytes are compared as hexadecimal text. Values shorter than their place are filled with
 * zero bytes, while values that are too long, or of odd length where two characters share a byte,
 * yield no record at all.
 */
#include "transaction/CardRecords.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/HexBytes.h"

namespace {

// The values fit the layouts as they stand, so a refused case fails through the one value that it
// changes itself. Lengths matter here: 14 digits of time pack into exactly 7 bytes.
transactionForm RecordForm() {
    transactionForm form;
    form.TXCode = "2590";
    form.transAmount = "00000000100000";
    form.DepositAccount = "0000123456789012";
    form.TAC_ID = "2521";  // 4 characters: the third packed byte stays zero
    form.IFDCheckCode = "12345678";
    form.transTime = "20240102030405";
    form.OutAccount = "0001234567890123";
    form.IFD_ID = "ATM00042";
    form.TaxType = "15050";
    form.CancelNumber = "CANCEL0000000001";
    form.FidoOBCode1 = "A1";
    form.FidoOBCode2 = "B2";
    form.CustomerId = "CUST01";  // shorter than its 30 bytes
    return form;
}

// The layout is held by reference, so it has to outlive the table. The slots are the values that
// the caller supplies beside the form, such as the code, the amount and the debit account.
struct Case {
    const char* name;
    const record::Layout& layout;
    std::function<void(transactionForm&)> prepare;
    // A slot left out stays empty. The ebcdic and fido cases give no code, and their records begin
    // with 2590, the form's own TXCode.
    record::SlotValues slots;
    const char* hex;  // empty: refused
};

TEST(CardRecords, LaidOutExactlyOrRefused) {
    const std::string account = "0001234567890123";
    const std::string deposit = "0000123456789012";
    const auto none = [](transactionForm&) {};
    // The packed record adds up as 4 code, 14 amount, 16 deposit account, 3 kind, 4 check code, 7
    // time and 16 debit account, 64 bytes. Packing keeps the low half of a character's EBCDIC
    // code: A is C1 and 1 is F1, so A1B2C3D4 becomes 11223344. The ebcdic record translates kind,
    // check code and time but leaves code, amount and account in ASCII. The 80-byte ASCII record
    // is the 64-byte one with the debit account a second time. The short tax amount 1000 is
    // followed by ten zero bytes, and CUST01 by 24.
    const Case cases[] = {
        {"packed",
         record::PackedRecord64,
         none,
         {"2580", "00000000100000", deposit, account},
         "32353830303030303030303031303030303030303030313233343536373839303132252100123456782024010"
         "203040530303031323334353637383930313233"},
        {"packed with letters: the low halves of their EBCDIC codes",
         record::PackedRecord64,
         [](transactionForm& f) { f.IFDCheckCode = "A1B2C3D4"; },
         {"2580", "00000000100000", deposit, account},
         "32353830303030303030303031303030303030303030313233343536373839303132252100112233442024010"
         "203040530303031323334353637383930313233"},
        {"ebcdic",
         record::EbcdicRecord64,
         [](transactionForm& f) { f.TAC_ID = "P611AD"; },
         {.amount = "0000000000000000", .debitAccount = account},
         "3235393030303030303030303030303030303030D7F6F1F1C1C4F1F2F3F4F5F6F7F8F2F0F2F4F0F1F0F2F0F3F"
         "0F4F0F530303031323334353637383930313233"},
        {"ascii 80",
         record::AsciiRecord80,
         none,
         {.code = "2521", .debitAccount = account},
         "32353231303030303030303031303030303041544D30303034323132333435363738323032343031303230333"
         "03430353030303031323334353637383930313230303031323334353637383930313233"},
        {"ascii 64",
         record::AsciiRecord64,
         none,
         {.code = "2561", .debitAccount = account},
         "32353631303030303030303031303030303041544D30303034323132333435363738323032343031303230333"
         "034303530303031323334353637383930313233"},
        {"inquiry",
         record::InquiryRecord28,
         none,
         {.code = "2500", .debitAccount = account},
         "32353030313233343536373830303031323334353637383930313233"},
        {"tax, short amount",
         record::TaxRecord85,
         [](transactionForm& f) { f.transAmount = "1000"; },
         {.code = "2531", .debitAccount = account},
         "32353331313030300000000000000000000041544D30303034323132333435363738323032343031303230333"
         "034303531353035303030303132333435363738393031323343414E43454C30303030303030303031"},
        {"fido, short customer id",
         record::FidoRecord90,
         none,
         {.debitAccount = account},
         "32353930303030303030303031303030303030303031323334353637383930313233313233343536373832303"
         "23430313032303330343035413142324355535430310000000000000000000000000000000000000000000000"
         "00"},
        {"ascii field one too long",
         record::AsciiRecord80,
         [](transactionForm& f) { f.IFD_ID = "ATM000420"; },
         {.code = "2521"},
         ""},
        {"slot one too long",
         record::InquiryRecord28,
         none,
         {.code = "2500", .debitAccount = "00012345678901234"},
         ""},
        {"ebcdic field one too long",
         record::EbcdicRecord64,
         [](transactionForm& f) { f.TAC_ID = "P611ADX"; },
         {},
         ""},
        {"packed field one too long",
         record::PackedRecord64,
         [](transactionForm& f) { f.transTime = "202401020304050"; },
         {},
         ""},
        {"packed field of odd length",
         record::PackedRecord64,
         [](transactionForm& f) { f.IFDCheckCode = "1234567"; },
         {},
         ""},
        {"packed kind of odd length",
         record::PackedRecord64,
         [](transactionForm& f) { f.TAC_ID = "P014A"; },
         {},
         ""},
        {"customer id one too long",
         record::FidoRecord90,
         [](transactionForm& f) { f.CustomerId = std::string(31, 'C'); },
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form for each case, so a change made by one prepare function cannot reach the
        // next.
        transactionForm form = RecordForm();
        c.prepare(form);
        const auto laidOut = record::LayOut(c.layout, form, c.slots);
        // Compares the text and not the pointer. Refusal is an empty optional, so there is nothing
        // further to compare.
        if (std::string(c.hex).empty()) {
            EXPECT_FALSE(laidOut.has_value());
            continue;
        }
        ASSERT_TRUE(laidOut.has_value());
        // The length is checked against the layout's own figure, and the bytes then against the
        // table, so a layout whose stated length and parts disagree does not pass.
        EXPECT_EQ(laidOut->size(), c.layout.length);
        EXPECT_EQ(HexOf(*laidOut), c.hex);
    }
}

}  // namespace
