// The payments, the card's renewal and activation, and TransMAC on the in-process fake.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "OperationTest.h"

namespace {

// Runs payment operations against a card in the fake reader and checks the commands the card
// received, the bytes it was asked to sign and the form the operation leaves behind. Each case
// fills a form, notes the card's next serial number, runs the engine and cuts the written record
// into fields by byte offset. On success the sealed output is opened and tied to the form and the
// record through that serial. The fixture's card and command list carry over from case to case, so
// each loop clears the list or connects a new card before it runs the engine.
class Payments : public OperationTest {
protected:
    // Counts selections by name, 00A404. The card read selects its file with 00A402, which this
    // prefix leaves out.
    std::size_t SelectsOfTheApplication() const {
        const std::vector<std::string> sent = Sent();
        return static_cast<std::size_t>(
            std::count_if(sent.begin(), sent.end(),
                          [](const std::string& c) { return c.starts_with("00A404"); }));
    }
};

TEST_F(Payments, DadaPaymentByKind) {
    const struct {
        const char* name;
        const char* tacId;
        const char* cancelNumber;
        // Replaces a missing bill for P014A6: the number 1234567890123 and the check code 9 join
        // to 14 digits, and two leading zeros fill the 16 of the account field, giving
        // 0012345678901239.
        const char* powerFeeNumber;
        // Two zeros are appended and the front is filled with zeros, so 1000 becomes
        // 00000000100000. Twelve digits grow to exactly the field's 14; thirteen would need 15, so
        // the operation ends with 99.
        const char* amount;
        std::int32_t result;
        // P014ZZ matches no rule, so the 2599 put into the form below stays. The other successful
        // kinds have it replaced by 2580 or 2581.
        const char* recordCode;
        const char* counterAccount;
    } cases[] = {
        {"P014A5 without bill", "P014A5", "", "", "1000", 8600, "", ""},
        {"P014AB without bill", "P014AB", "", "", "1000", 8600, "", ""},
        {"P014A9 without bill", "P014A9", "", "", "1000", 8600, "", ""},
        {"P014AA without bill", "P014AA", "", "", "1000", 8600, "", ""},
        {"P014AC without bill", "P014AC", "", "", "1000", 8600, "", ""},
        {"P014AD without bill", "P014AD", "", "", "1000", 8600, "", ""},
        {"P014A6 without power fee", "P014A6", "", "", "1000", 8600, "", ""},
        {"P014A6 from the power fee", "P014A6", "", "1234567890123", "1000", 0, "2580",
         "0012345678901239"},
        {"P014A9", "P014A9", "BILL0001", "", "1000", 0, "2580", "BILL0001"},
        {"P014AD", "P014AD", "BILL0002", "", "1000", 0, "2581", "BILL0002"},
        {"outside the rules", "P014ZZ", "BILL0003", "", "1000", 0, "2599", "BILL0003"},
        {"12 digits", "P014A9", "BILL0001", "", "999999999999", 0, "2580", "BILL0001"},
        {"13 digits", "P014A9", "BILL0001", "", "1234567890123", 99, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        transactionForm form = PageForm();
        form.TAC_ID = c.tacId;
        form.TXCode = "2599";
        form.CancelNumber = c.cancelNumber;
        form.PowerFeeNumber = c.powerFeeNumber;
        form.PowerFeeCheckCode = "9";
        form.transAmount = c.amount;
        const std::uint32_t serial = Card().NextSerial();
        std::string output = "earlier output";
        CTransaction engine(&ifd);
        EXPECT_EQ(engine.DadaPayment(form, output), c.result);
        EXPECT_EQ(WriteSent(), c.result == 0);
        // The selection, the PIN check and the five commands of the card read make 7, and the
        // write is the eighth. A refused bill or amount is thus found after the read but before
        // anything is signed.
        EXPECT_EQ(Sent().size(), c.result == 0 ? 8u : 7u);
        EXPECT_NE(trace.Text().find("CTransaction::DadaPayment\n"), std::string::npos);
        EXPECT_FALSE(TraceHoldsPin());
        if (c.result != 0) {
            EXPECT_EQ(output, "earlier output");
            continue;
        }
        const std::string record = WrittenRecord();
        EXPECT_EQ(RecordText(record, 0, 4), c.recordCode);
        EXPECT_EQ(RecordText(record, 4, 14), form.transAmount);
        // A short bill number is filled up with zero bytes to 16. Going through c_str() cuts the
        // text at the first of them, so BILL0001 compares equal without its filler.
        EXPECT_EQ(RecordText(record, 18, 16).c_str(), std::string(c.counterAccount));
        EXPECT_EQ(form.CancelNumber, c.counterAccount);
        EXPECT_EQ(form.TXCode, c.recordCode);
        EXPECT_EQ(Element(Opened(output, form, serial), "tac_id"), c.tacId);
    }
    transactionForm form = PageForm();
    form.TAC_ID = "P014A9";
    form.CancelNumber = "BILL0001";
    std::string output;
    CTransaction engine(&ifd);
    ASSERT_EQ(engine.DadaPayment(form, output), 0);
    // The loop compares the record with an amount that the operation itself rewrote; this run
    // fixes the amount as a literal.
    EXPECT_EQ(form.transAmount, "00000000100000");
}

TEST_F(Payments, TaxBillNumber) {
    const struct {
        const char* name;
        bool postalCard;
        const char* taxType;
        const char* billNumber;
        // Always 16 characters. The postal card puts the unit 331 in front and the bank card
        // 00000, except for type 14999, which takes the number alone; spaces fill the end. For
        // 15050 the letter turns into two digits, so A123456789 becomes 10123456789 in either
        // letter case.
        const char* prepared;
        bool messageTakesUnit;
    } cases[] = {
        {"15050, postal card", true, "15050", "A123456789", "33110123456789  ", true},
        {"15050, bank card", false, "15050", "A123456789", "0000010123456789", true},
        {"15050, lowercase letter", true, "15050", "a123456789", "33110123456789  ", true},
        {"14999, ten characters", true, "14999", "1234567890", "1234567890      ", false},
        {"15000, eight characters", true, "15000", "12345678", "33112345678     ", false},
        {"15000, bank card", false, "15000", "12345678", "0000012345678   ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseCard(c.postalCard ? Postal() : Bank());
        transactionForm form = PageForm();
        form.PIN = c.postalCard ? kPostalPin : kBankPin;
        form.TaxType = c.taxType;
        form.CancelNumber = c.billNumber;
        form.TaxUnit = "331";
        form.TaxDueDate = "20240131";
        form.transAmount = "00000000100000";
        const std::uint32_t serial = Card().NextSerial();
        std::string output;
        CTransaction engine(&ifd);
        ASSERT_EQ(engine.TaxTransfer(form, output), 0);
        const char* code = c.postalCard ? "2532" : "2531";
        const std::string record = WrittenRecord();
        // Two hexadecimal digits a byte: the bill number starts at byte 69 and takes 16, which
        // makes 85 bytes.
        EXPECT_EQ(record.size(), 170u);
        EXPECT_EQ(RecordText(record, 0, 4), code);
        EXPECT_EQ(RecordText(record, 48, 5), c.taxType);
        EXPECT_EQ(RecordText(record, 69, 16), c.prepared);
        EXPECT_EQ(form.CancelNumber, c.prepared);
        EXPECT_EQ(form.TAC_ID, code);
        EXPECT_EQ(form.TXCode, "MSG" + std::string(code) + "U");
        const std::string message = Opened(output, form, serial);
        EXPECT_EQ(Element(message, "tax_unit"), c.messageTakesUnit ? "331" : "(none)");
        EXPECT_EQ(Element(message, "tax_date"), c.messageTakesUnit ? "(none)" : "20240131");
        EXPECT_FALSE(TraceHoldsPin());
    }
}

TEST_F(Payments, RenewalAndActivationSignTheCardsOwnAccount) {
    for (const bool activate : {false, true}) {
        SCOPED_TRACE(activate ? "VisaActivate" : "VisaRenewal");
        Forget();
        transactionForm form = PageForm();
        form.TAC_ID = "P014A1";
        form.TXCode = "2581";
        form.transAmount = "00000000000000";
        const std::uint32_t serial = Card().NextSerial();
        std::string output;
        CTransaction engine(&ifd);
        ASSERT_EQ(activate ? engine.VisaActivate(form, output) : engine.VisaRenewal(form, output),
                  0);
        const std::string record = WrittenRecord();
        EXPECT_EQ(RecordText(record, 0, 18), "258100000000000000");
        // The page form also holds the deposit account 12345678901234. The record must carry the
        // card's own account here and again at byte 48, whatever the form says.
        EXPECT_EQ(RecordText(record, 18, 16), "0000012345678908");
        EXPECT_EQ(RecordText(record, 48, 16), "0000012345678908");
        EXPECT_FALSE(Opened(output, form, serial).empty());
        EXPECT_FALSE(TraceHoldsPin());
        EXPECT_NE(trace.Text().find(activate ? "CTransaction->VisaActivate\n"
                                             : "CTransaction->VisaRenewal\n"),
                  std::string::npos);
    }
}

TEST_F(Payments, TransMacRefreshesTheReaderInPlaceOfAMissingPin) {
    const struct {
        const char* pin;
        std::size_t selects;
        bool verify;
        // With a PIN: refresh, five reads, selection, PIN check and write make 9. Without one, a
        // second refresh takes the place of selection and PIN check, so the selections stay at 2
        // and the total drops to 8.
        std::size_t commands;
    } cases[] = {
        {kPostalPin, 2, true, 9},
        {"", 2, false, 8},
        {"null", 2, false, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pin);
        Forget();
        transactionForm form = PageForm();
        form.PIN = c.pin;
        form.TAC_ID = "P611A1";
        form.TXCode = "2590";
        const std::uint32_t serial = Card().NextSerial();
        std::string output;
        CTransaction engine(&ifd);
        ASSERT_EQ(engine.TransMAC(form, output), 0);
        EXPECT_EQ(SelectsOfTheApplication(), c.selects);
        EXPECT_EQ(VerifySent(), c.verify);
        EXPECT_EQ(Sent().size(), c.commands);
        // This operation fills the amount to 16 digits, not the 14 of the payments above.
        EXPECT_EQ(form.transAmount, "0000000000100000");
        const std::string record = WrittenRecord();
        EXPECT_EQ(record.substr(0, 40),
                  "32353930"
                  "30303030303030303030313030303030");
        // The TAC_ID P611A1 in EBCDIC: P is D7, the digits are F0 to F9 and A is C1. Code and
        // amount before it stay in ASCII.
        EXPECT_EQ(record.substr(40, 12), "D7F6F1F1C1F1");
        EXPECT_FALSE(Opened(output, form, serial).empty());
        EXPECT_FALSE(TraceHoldsPin());
    }
}

}  // namespace
