// The three transfers on the in-process fake, the summary dialog on the headless host.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "OperationTest.h"
#include "window/HeadlessHost.h"
#include "window/WindowMessages.h"

namespace {

enum class Kind { Transfer, BankCode };

class Transfers : public OperationTest {
protected:
    // The two operations take the form and the output in opposite order, which this hides. A flag
    // of 1 goes on without the summary dialog, so tests that leave it at the default need no
    // window host; 0 asks for the dialog.
    std::int32_t Run(Kind kind, transactionForm& form, std::string& output, int flag = 1) {
        CTransaction engine(&ifd);
        return kind == Kind::Transfer ? engine.Transfer(form, output, flag)
                                      : engine.BankCodeTransfer(output, form, flag);
    }
};

TEST_F(Transfers, TransferCodesForTheRecordAndTheMessage) {
    const struct {
        const char* tacId;
        // The digits are the record's first four bytes: 32353830 is the text 2580. A kind with no
        // code leaves four zero bytes there, while its message code is still made up of MSG, the
        // kind and U. P014AI mixes the two, with 2581 in the record and the made-up code in the
        // message.
        const char* recordCode;  // hexadecimal
        const char* txCode;
    } cases[] = {
        {"P014A1", "32353830", "2580"},   {"G103EA", "32353833", "2583"},
        {"I03537", "32353832", "2582"},   {"P014AI", "32353831", "MSGP014AIU"},
        {"2522", "00000000", "MSG2522U"}, {"XYZ999", "00000000", "MSGXYZ999U"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tacId);
        Forget();
        transactionForm form = PageForm();
        form.TAC_ID = c.tacId;
        // Opened is handed the serial that stood before the write; read after the run, it could be
        // the next one.
        const std::uint32_t serial = Card().NextSerial();
        std::string output;
        ASSERT_EQ(Run(Kind::Transfer, form, output), 0);
        EXPECT_EQ(Sent().size(), 8u);
        const std::string record = WrittenRecord();
        EXPECT_EQ(record.size(), 128u);
        EXPECT_EQ(record.substr(0, 8), c.recordCode);
        EXPECT_EQ(form.TXCode, c.txCode);
        EXPECT_EQ(form.TAC_ID, c.tacId);
        EXPECT_EQ(Element(Opened(output, form, serial), "tx_code"), c.txCode);
        EXPECT_FALSE(TraceHoldsPin());
    }
}

TEST_F(Transfers, TransferRecordIsFormattedAndPacked) {
    const struct {
        const char* name;
        const char* tacId;
        const char* checkCode;
        // Each character packs into half a byte, a letter as a digit: P to 7, A to 1, B to 2.
        // P014A1 thus gives 701411 and A1B2C3D4 gives 11223344, seven bytes together. An odd
        // length would leave half a byte open and is refused with 99.
        const char* packed;  // kind and check code packed, in hexadecimal; null: refused
    } cases[] = {
        {"digits", "P014A1", "12345678", "70141112345678"},
        {"letters in the check code", "P014A1", "A1B2C3D4", "70141111223344"},
        {"kind of odd length", "P014A", "12345678", nullptr},
        {"check code of odd length", "P014A1", "1234567", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        transactionForm form = PageForm();
        form.TAC_ID = c.tacId;
        form.IFDCheckCode = c.checkCode;
        form.transAmount = "100000";
        form.SNUM = "old-snum";
        const std::uint32_t serial = Card().NextSerial();
        std::string output = "earlier output";
        // The refusal comes before the write, so the serial and the output of an earlier run must
        // both survive.
        if (c.packed == nullptr) {
            EXPECT_EQ(Run(Kind::Transfer, form, output), 99);
            EXPECT_FALSE(WriteSent());
            EXPECT_EQ(form.SNUM, "old-snum");
            EXPECT_EQ(output, "earlier output");
            continue;
        }
        ASSERT_EQ(Run(Kind::Transfer, form, output), 0);
        // In bytes the record is 4 of code, 14 of amount, 16 of account, 7 packed, 7 of time and
        // 16 of the card's own account, 64 in all. The time is packed too, two digits to a byte,
        // while the other texts stand as character codes.
        EXPECT_EQ(WrittenRecord(), std::string("32353830"                          // code
                                               "3030303030303030313030303030"      // amount to 14
                                               "30303132333435363738393031323334"  // account to 16
                                               ) +
                                       c.packed +        // kind and check code
                                       "20240102030405"  // time
                                       "30303030303132333435363738393038");
        // The padded texts are written back into the form, but the message carries the check code
        // as it was entered, not as packed.
        EXPECT_EQ(form.transAmount, "00000000100000");
        EXPECT_EQ(form.DepositAccount, "0012345678901234");
        EXPECT_EQ(Element(Opened(output, form, serial), "atm_checkcode"), c.checkCode);
        EXPECT_NE(trace.Text().find("out account and out amount is:\n"), std::string::npos);
        EXPECT_NE(trace.Text().find("card PIN is :"), std::string::npos);
        EXPECT_NE(trace.Text().find("ATM XML is :\n"), std::string::npos);
    }
}

// The card's bank and the receiving bank together choose the codes. A bank card paying to 700 gets
// the message code YEBB01, where the other transfers build MSG, code and U. Within 700 the
// transfer has its own 2920, yet the fee shares 2563 with the pair inside 812.
TEST_F(Transfers, BankPairsOfTransferAndWideFee) {
    const struct {
        bool postalCard;
        const char* depositBank;
        const char* transferCode;
        const char* transferTxCode;
        const char* feeCode;
    } cases[] = {
        {true, "81200000", "2521", "MSG2521U", "2561"},
        {false, "70000000", "2522", "YEBB01", "2562"},
        {false, "81200000", "2523", "MSG2523U", "2563"},
        {true, "70000000", "2920", "MSG2920U", "2563"},
        {false, "01300000", "2524", "MSG2524U", "2564"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.postalCard ? "700" : "812") + " with " + c.depositBank);
        UseCard(c.postalCard ? Postal() : Bank());
        const char* pin = c.postalCard ? kPostalPin : kBankPin;

        transactionForm form = PageForm();
        form.PIN = pin;
        form.DepositBank = c.depositBank;
        form.transAmount = "00000000100000";
        std::uint32_t serial = Card().NextSerial();
        std::string output;
        ASSERT_EQ(Run(Kind::BankCode, form, output), 0);
        std::string record = WrittenRecord();
        // 160 hexadecimal digits are 80 bytes, against 64 for the fee record below. The longer
        // record holds the receiving account at byte 48.
        EXPECT_EQ(record.size(), 160u);
        EXPECT_EQ(RecordText(record, 0, 4), c.transferCode);
        EXPECT_EQ(RecordText(record, 48, 16), "0012345678901234");
        EXPECT_EQ(form.TAC_ID, c.transferCode);
        EXPECT_EQ(form.TXCode, c.transferTxCode);
        EXPECT_EQ(Element(Opened(output, form, serial), "tx_code"), c.transferTxCode);

        Forget();
        // The transfer has changed the form, TAC_ID among others, so the fee starts from a fresh
        // one and reads the serial again for its own write.
        form = PageForm();
        form.PIN = pin;
        form.DepositBank = c.depositBank;
        form.transAmount = "00000000100000";
        serial = Card().NextSerial();
        CTransaction engine(&ifd);
        ASSERT_EQ(engine.WideFee(form, output), 0);
        record = WrittenRecord();
        EXPECT_EQ(record.size(), 128u);
        EXPECT_EQ(RecordText(record, 0, 4), c.feeCode);
        EXPECT_EQ(form.TAC_ID, c.feeCode);
        EXPECT_EQ(form.TXCode, "MSG" + std::string(c.feeCode) + "U");
        EXPECT_EQ(Element(Opened(output, form, serial), "tx_code"), form.TXCode);
        EXPECT_FALSE(TraceHoldsPin());
    }
}

TEST_F(Transfers, TransferPhoneByItsKind) {
    const struct {
        const char* pCode;
        std::size_t recordLength;
        const char* code;
        const char* txCode;
    } cases[] = {
        {"P014AL", 64, "2581", "2581"}, {"YEBB11", 80, "2521", "2521"},
        {"YEBB01", 80, "2522", "2522"}, {"YEBB21", 80, "2523", "2523"},
        {"YEBB31", 80, "2524", "2524"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pCode);
        Forget();
        transactionForm form = PageForm();
        form.P_CODE = c.pCode;
        form.DepositAccount = "0912345678";
        form.mobileBank = "812";
        form.transAmount = "00000000100000";
        const std::uint32_t serial = Card().NextSerial();
        std::string output;
        CTransaction engine(&ifd);
        ASSERT_EQ(engine.TransferPhone(form, output), 0);
        const std::string record = WrittenRecord();
        EXPECT_EQ(record.size(), 2 * c.recordLength);
        EXPECT_EQ(RecordText(record, 0, 4), c.code);
        // TAC_ID takes over P_CODE and not the record's code, unlike BankCodeTransfer, which
        // leaves its code there.
        EXPECT_EQ(form.TAC_ID, c.pCode);
        EXPECT_EQ(form.TXCode, c.txCode);
        // Ten digits get six zeros in front to make 16, and those six are what the trace shows
        // after its label. The bank is filled the other way: 812 gets its zeros behind.
        EXPECT_EQ(form.DepositAccount, "0000000912345678");
        EXPECT_EQ(form.DepositBank, "81200000");
        // The account's place follows the layout: byte 18 in the short record, after 4 of code and
        // 14 of amount, and byte 48 in the long one.
        EXPECT_EQ(RecordText(record, c.recordLength == 64 ? 18 : 48, 16), "0000000912345678");
        EXPECT_EQ(Element(Opened(output, form, serial), "tx_code"), c.txCode);
        EXPECT_NE(trace.Text().find("append 0s at account number:000000"), std::string::npos);
        EXPECT_NE(trace.Text().find("Content for TAC is [" + record + "]\n"), std::string::npos);
        EXPECT_NE(trace.Text().find("0912345678"), std::string::npos) << "the form was dumped";
        EXPECT_FALSE(TraceHoldsPin());
    }

    Forget();
    transactionForm form = PageForm();
    // YEBB41 is a kind without a code. The refusal comes before the PIN check, so the card sees no
    // command at all.
    form.P_CODE = "YEBB41";
    std::string output = "earlier output";
    CTransaction engine(&ifd);
    EXPECT_EQ(engine.TransferPhone(form, output), 8700);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(output, "earlier output");
}

TEST_F(Transfers, TransferPhoneWriteFailureIsTraced) {
    // The exchange itself succeeds and the card refuses, so the trace gives a zero return code
    // beside the status word 6985. The caller gets 8900 instead of either.
    fake.AnswerNext({0x00, 0xE2}, {0x69, 0x85});
    transactionForm form = PageForm();
    form.P_CODE = "YEBB11";
    form.mobileBank = "812";
    form.transAmount = "00000000100000";
    std::string output;
    CTransaction engine(&ifd);
    EXPECT_EQ(engine.TransferPhone(form, output), 8900);
    EXPECT_NE(trace.Text().find("Call FISC_WriteRecordWithSNUMTAC failed, return code "
                                "[00000000], SW12 [00006985]\n"),
              std::string::npos);
}

// How the customer ends the summary.
enum class Ending { NotShown, Confirm, Refuse, Escape, Close, NoHost };

TEST_F(Transfers, SummaryGoesOnOnlyOnItsConfirmButton) {
    const struct {
        const char* name;
        Kind kind;
        const char* tacId;
        const char* amount;
        Ending ending;
        std::int32_t result;
        // Null where no dialog may appear. Both operations drop the two cents digits, and Transfer
        // the leading zeros as well: 00000000100000 is shown as 1000 by Transfer and as
        // 000000001000 by BankCodeTransfer. An amount with no whole unit left, such as 50, is
        // refused with 99 before the dialog.
        const char16_t* shownAmount;
    } cases[] = {
        {"I03533 shows none", Kind::Transfer, "I03533", "00000000100000", Ending::NotShown, 0,
         nullptr},
        {"confirmed", Kind::Transfer, "P014A1", "00000000100000", Ending::Confirm, 0, u"1000"},
        {"confirmed", Kind::BankCode, "", "00000000100000", Ending::Confirm, 0, u"000000001000"},
        {"取消 (N)", Kind::Transfer, "P014A1", "00000000100000", Ending::Refuse, 8990, u"1000"},
        {"取消 (N)", Kind::BankCode, "", "00000000100000", Ending::Refuse, 8990, u"000000001000"},
        {"Esc", Kind::Transfer, "P014A1", "00000000100000", Ending::Escape, 8990, u"1000"},
        {"closed", Kind::BankCode, "", "00000000100000", Ending::Close, 8990, u"000000001000"},
        {"cannot be shown", Kind::Transfer, "P014A1", "00000000100000", Ending::NoHost, 8990,
         nullptr},
        {"cannot be shown", Kind::BankCode, "", "00000000100000", Ending::NoHost, 8990, nullptr},
        {"below one unit", Kind::Transfer, "P014A1", "00000000000050", Ending::NotShown, 99,
         nullptr},
        {"two characters", Kind::Transfer, "P014A1", "50", Ending::NotShown, 99, nullptr},
        {"one character", Kind::BankCode, "", "5", Ending::NotShown, 99, nullptr},
        {"two characters", Kind::BankCode, "", "50", Ending::NotShown, 99, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.kind == Kind::Transfer ? " (Transfer)" : ""));
        Forget();
        // Left empty in the NoHost cases, so that nothing can show the dialog. Such a run must end
        // like a refusal, with 8990, and not go on unasked.
        std::optional<platform::HeadlessHost> host;
        CString from;
        CString to;
        CString amount;
        if (c.ending != Ending::NoHost) {
            host.emplace();
            host->OnShow(190, [&](platform::ScriptedWindow& window) {
                from = window.Text(1016);
                to = window.Text(1018);
                amount = window.Text(1017);
                switch (c.ending) {
                    case Ending::Confirm:
                        window.Click(2);
                        break;
                    case Ending::Refuse:
                        window.Click(1);
                        break;
                    case Ending::Escape:
                        window.Key(VK_ESCAPE);
                        break;
                    // Ending::Close lands here, and so does a NotShown case if its dialog appears
                    // after all: closing lets the run end, and the check on the shown templates
                    // then fails.
                    default:
                        window.Close();
                        break;
                }
            });
        }
        transactionForm form = PageForm();
        form.TAC_ID = c.tacId;
        form.transAmount = c.amount;
        std::string output = "earlier output";
        EXPECT_EQ(Run(c.kind, form, output, 0), c.result);
        // The customer's answer comes before anything is sent for the transfer: a refusal leaves
        // the card without even a PIN check.
        EXPECT_EQ(VerifySent(), c.result == 0);
        EXPECT_EQ(WriteSent(), c.result == 0);
        EXPECT_EQ(output != "earlier output", c.result == 0);
        EXPECT_FALSE(TraceHoldsPin());
        if (host) {
            const bool shown = !host->ShownTemplates().empty();
            EXPECT_EQ(shown, c.shownAmount != nullptr);
        }
        if (c.shownAmount != nullptr) {
            EXPECT_EQ(amount, c.shownAmount);
            EXPECT_EQ(from, u"700/0000012345678908");
            EXPECT_EQ(to, u"812/12345678901234");
        }
    }
}

TEST_F(Transfers, AmountsThatDoNotFitAreRefusedAndTheFormattedAmountIsKept) {
    // A write refused: the amount stays formatted, and another confirm does not pad it again.
    fake.AnswerNext({0x00, 0xE2}, {0x69, 0x85});
    transactionForm form = PageForm();
    form.TAC_ID = "P014A1";
    form.transAmount = "100000";
    std::string output = "earlier output";
    EXPECT_EQ(Run(Kind::Transfer, form, output), 8900);
    EXPECT_EQ(form.transAmount, "00000000100000");
    EXPECT_EQ(output, "earlier output");
    // The form is carried over on purpose: its amount already has 14 digits, so padding changes
    // nothing. The refusal was set for one answer, and this write succeeds.
    Forget();
    EXPECT_EQ(Run(Kind::Transfer, form, output), 0);
    EXPECT_EQ(RecordText(WrittenRecord(), 4, 14), "00000000100000");

    // Amounts as given: one digit too many for the field, and a short one zero-filled.
    const struct {
        const char* amount;
        std::int32_t result;
        // The text stands at the front and the rest is zero bytes, not the character 0: 1000 is
        // 31303030 and ten bytes 00, 14 bytes in all. BankCodeTransfer puts no zeros in front, and
        // fifteen digits are refused.
        std::string recordAmount;  // hexadecimal
    } cases[] = {
        {"000000001000000", 99, ""},
        {"1000", 0, "31303030" + std::string(20, '0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        Forget();
        form = PageForm();
        form.transAmount = c.amount;
        EXPECT_EQ(Run(Kind::BankCode, form, output), c.result);
        // Four bytes of code come first, so the amount starts at digit 8 and takes 28. A refused
        // run leaves no record, and substr(8) on an empty text would throw; the min brings the
        // start to 0.
        EXPECT_EQ(WrittenRecord().substr(std::min<std::size_t>(8, WrittenRecord().size()), 28),
                  c.recordAmount);
    }
}

}  // namespace
