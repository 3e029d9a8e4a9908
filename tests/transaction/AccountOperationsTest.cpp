// The account services on the in-process fake: the kinds, their records and their messages.
#include <gtest/gtest.h>

#include "OperationTest.h"

namespace {

// Runs the account services against the simulated card. A test fills a form, runs an engine on it,
// and then compares three results: the commands the card received, the record it was asked to
// sign, and the message opened from the output.
class AccountOperations : public OperationTest {
protected:
    // The form the account commands leave: the cached PIN and fourteen zero digits.
    static transactionForm AccountForm(const char* tacId) {
        transactionForm form = PageForm();
        form.TAC_ID = tacId;
        // A code that the known kinds replace. Where a kind is unknown or refused, 2599 is still
        // in the form afterwards, which shows that the service left it alone.
        form.TXCode = "2599";
        form.transAmount = "00000000000000";
        form.AgencyNumber = "7000001";
        // Three parts separated by semicolons. The plain message layout carries the whole text,
        // while the contact-data layout puts the first part, 0223456789, into its telephone
        // element.
        form.UserDefine = "0223456789;Taipei;someone@example.com";
        return form;
    }
};

constexpr const char* kCardAccount = "0000012345678908";

TEST_F(AccountOperations, DadaAccountCodeByKind) {
    // The record code and the message code are listed apart because they differ for an unknown
    // kind: the record then starts with four zero bytes, while the form and the message keep 2599.
    // For the other kinds the hexadecimal is the same code in ASCII, 32353834 for 2584.
    const struct {
        const char* tacId;
        const char* recordCode;  // hexadecimal
        const char* txCode;
        const char* userRef;  // the plain layout's trns_user_ref, or "(none)"
        const char* phone;    // the contact-data layout's trns_acc_tel, or "(none)"
    } cases[] = {
        {"D38713", "32353834", "2584", "(none)", "0223456789"},
        {"P116A1", "32353834", "2584", "0223456789;Taipei;someone@example.com", "(none)"},
        {"P116A2", "32353834", "2584", "0223456789;Taipei;someone@example.com", "(none)"},
        {"P116A4", "32353831", "2581", "0223456789;Taipei;someone@example.com", "(none)"},
        {"XXXXXX", "00000000", "2599", "0223456789;Taipei;someone@example.com", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tacId);
        // The command count and the written record below belong to one case, so what earlier
        // rounds left behind has to go first.
        Forget();
        transactionForm form = AccountForm(c.tacId);
        // Read before the service runs, because the write uses this number and moves the card on
        // to the next; the message is opened with the number that was used.
        const std::uint32_t serial = Card().NextSerial();
        std::string output;
        CTransaction engine(&ifd);
        ASSERT_EQ(engine.DadaAccount(form, output), 0);
        EXPECT_EQ(Sent().size(), 8u);
        EXPECT_TRUE(VerifySent());
        const std::string record = WrittenRecord();
        // 64 bytes. The record is hexadecimal text, so substr counts characters, whereas
        // RecordText is given byte positions: amount at 4 to 17, accounts at 18 to 33 and 48 to
        // 63.
        EXPECT_EQ(record.size(), 128u);
        EXPECT_EQ(record.substr(0, 8), c.recordCode);
        EXPECT_EQ(RecordText(record, 4, 14), "00000000000000");
        EXPECT_EQ(RecordText(record, 18, 16), kCardAccount);
        EXPECT_EQ(RecordText(record, 48, 16), kCardAccount);
        EXPECT_EQ(form.TXCode, c.txCode);
        const std::string message = Opened(output, form, serial);
        EXPECT_EQ(Element(message, "tx_code"), c.txCode);
        EXPECT_EQ(Element(message, "trns_out_account"), kCardAccount);
        EXPECT_EQ(Element(message, "trns_user_ref"), c.userRef);
        EXPECT_EQ(Element(message, "trns_acc_tel"), c.phone);
        EXPECT_FALSE(TraceHoldsPin());
    }
}

TEST_F(AccountOperations, AccountSettingByKind) {
    // The kind is matched exactly: lower case, an empty text and a kind that belongs to
    // DadaAccount all end with 8700. They send seven commands and not eight, since the write is
    // left out.
    const struct {
        const char* tacId;
        std::int32_t result;
        std::size_t commands;
    } cases[] = {
        {"P116A3", 0, 8},    {"P116A5", 0, 8},    {"P116A6", 0, 8},
        {"P116A2", 8700, 7}, {"p116a3", 8700, 7}, {"", 8700, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tacId);
        Forget();
        transactionForm form = AccountForm(c.tacId);
        form.DepositBank = "70000000";
        form.DepositAccount = "0000000012345678";
        const std::uint32_t serial = Card().NextSerial();
        std::string output = "earlier output";
        CTransaction engine(&ifd);
        EXPECT_EQ(engine.AccountSetting(form, output), c.result);
        EXPECT_EQ(Sent().size(), c.commands);
        EXPECT_TRUE(VerifySent());
        EXPECT_EQ(WriteSent(), c.result == 0);
        EXPECT_EQ(form.OutAccount, kCardAccount) << "the card was read";
        EXPECT_FALSE(TraceHoldsPin());
        if (c.result != 0) {
            // A refused kind changes neither the code nor the output, although the card was read
            // and the PIN verified before.
            EXPECT_EQ(form.TXCode, "2599");
            EXPECT_EQ(output, "earlier output");
            continue;
        }
        EXPECT_EQ(form.TXCode, "2581");
        // 4 characters of code, 14 of amount and 16 of account make the 34 compared here. The
        // account in the record is the card's own; the deposit account from the form is looked for
        // in the message.
        EXPECT_EQ(RecordText(WrittenRecord(), 0, 34),
                  "258100000000000000" + std::string(kCardAccount));
        const std::string message = Opened(output, form, serial);
        EXPECT_EQ(Element(message, "tx_code"), "2581");
        EXPECT_EQ(Element(message, "trns_in_account"), "0000000012345678");
        EXPECT_EQ(Element(message, "trns_out_account"), kCardAccount);
    }
}

TEST_F(AccountOperations, RefusedWritesKeepTheirOwnText) {
    const struct {
        const char* name;
        bool setting;
        const char* text;
    } cases[] = {
        {"DadaAccount", false, "Call FISC_WriteRecordWithSNUMTAC failed, return code [00006985]\n"},
        {"AccountSetting", true,
         "Call FISC_WriteRecordWithSNUMTAC failed in AccountSetting, return code [00006985]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        // Makes the card refuse the write itself, so the steps before it run as usual.
        fake.AnswerNext({0x00, 0xE2}, {0x69, 0x85});
        // The kind has to be one that the chosen method accepts; otherwise AccountSetting would
        // end with 8700 before it reaches the write.
        transactionForm form = AccountForm(c.setting ? "P116A3" : "P116A1");
        form.SNUM = "old-snum";
        std::string output = "earlier output";
        CTransaction engine(&ifd);
        EXPECT_EQ(
            c.setting ? engine.AccountSetting(form, output) : engine.DadaAccount(form, output),
            8900);
        // The status word appears in the text as eight digits, 00006985. The two methods word the
        // rest differently, so the texts cannot be shared.
        EXPECT_EQ(engine.writeError, c.text);
        // The old serial number and output must survive, so a caller cannot take a failed write
        // for a signed one.
        EXPECT_EQ(form.SNUM, "old-snum");
        EXPECT_EQ(output, "earlier output");
    }
}

}  // namespace
