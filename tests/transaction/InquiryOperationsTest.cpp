/*
 * Runs the two inquiry operations against a simulated postal card and checks what the card is
 * sent, what the form gains and what the sealed message holds. A case fills a form, lets Run hand
 * it to a new CTransaction on the connected reader, and compares the card's commands with the
 * opened envelope. The form is both input and result: the operations put card data, serial number
 * and signature into it, and the message is built from it. Failures are provoked by changing the
 * form or by scripting the fake reader, which must happen before the run.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/DevelopmentPeer.h"
#include "support/FakeReaderTest.h"
#include "support/MessageBoxRecorder.h"
#include "transaction/MessageLayouts.h"
#include "transaction/Transaction.h"

namespace {

namespace pcsc = platform::pcsc;

// Chooses the form's contents in PageForm and the engine method in Run.
enum class Operation { Inquiry, Dada };

// The card's PIN here: one no other value holds, so a trace that held it would show.
constexpr const char* kPin = "907153";

class Inquiries : public FakeReaderTest {
protected:
    // Connects before each test body, so the operations start with an open card. GoogleTest builds
    // a new fixture for each test, so card serials do not carry over between tests.
    Inquiries() : FakeReaderTest(PostalCardWithPin(kPin)) { Connect(); }

    // A form as the "Inquiry" command leaves it for the postal card.
    static transactionForm PageForm(Operation operation) {
        // The Dada form leaves issuer and account fields empty, and the run fills them from the
        // card. The Inquiry form brings them along, and they are compared with the card instead.
        transactionForm form;
        form.sessionId = "SESSION-0123456789ABCDEF";
        form.transTime = "20240102030405";
        form.IFD_ID = "ATM00042";
        form.IFDCheckCode = "12345678";
        form.PIN = kPin;
        form.AccountIndex = "01";
        if (operation == Operation::Dada) {
            form.TAC_ID = "P611A1";
        } else {
            // Inquiry turns "25" into "2500" during the run.
            form.TAC_ID = "25";
            form.IssuerId = "70000010";
            form.IssuerAccount = "0000012345678908";
            // Not the account of record 01, yet accepted: Inquiry asks only that the page's
            // account be somewhere on the card.
            form.OutAccount = "0000000012345678";
        }
        return form;
    }

    std::int32_t Run(Operation operation, transactionForm& form, std::string& output) {
        CTransaction engine(&ifd);
        return operation == Operation::Inquiry ? engine.Inquiry(form, output)
                                               : engine.DadaInquiryTransfer(form, output);
    }

    // The record the card received in its write, as hexadecimal text; empty when none came.
    std::string WrittenRecord() const {
        for (const std::string& command : Sent()) {
            // Four header bytes and a length byte take ten digits in front, and the last two
            // digits are the expected-length byte. A 28-byte record makes a command of 68 digits,
            // of which substr(10, 56) is the record. Only the first write is returned.
            if (command.starts_with("00E21080")) {
                return command.substr(10, command.size() - 12);
            }
        }
        return {};
    }
};

// The Dada records have 64 bytes, with TAC_ID, check code and time in EBCDIC. The Inquiry record
// is 28 ASCII bytes: 2500, the check code 12345678 and the sixteen-digit account, with neither
// time nor amount.
TEST_F(Inquiries, SignAndSealTheMessage) {
    const struct {
        Operation operation;
        const char* tacId;
        const char* txCode;
        const char* record;
        std::size_t commands;
    } cases[] = {
        {Operation::Dada, "P611A1", "2590",
         "3235393030303030303030303030303030303030D7F6F1F1C1F1F1F2F3F4F5F6F7F8F2F0F2F4F0F1F0F2F0"
         "F3F0F4F0F530303030303132333435363738393038",
         8},
        {Operation::Dada, "GJ01A2", "2593",
         "3235393330303030303030303030303030303030C7D1F0F1C1F2F1F2F3F4F5F6F7F8F2F0F2F4F0F1F0F2F0"
         "F3F0F4F0F530303030303132333435363738393038",
         8},
        {Operation::Inquiry, "25", "2500",
         "32353030313233343536373830303030303030303132333435363738", 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tacId);
        // The command counts below are per case, so what earlier cases sent has to be dropped.
        Forget();
        transactionForm form = PageForm(c.operation);
        form.TAC_ID = c.tacId;
        // Taken before the run, as both SNUM and the expected signature depend on the serial the
        // write will use.
        const std::uint32_t serial = card.NextSerial();
        std::string output;
        ASSERT_EQ(Run(c.operation, form, output), 0);
        EXPECT_EQ(Sent().size(), c.commands);
        EXPECT_EQ(WrittenRecord(), c.record);
        EXPECT_EQ(form.TXCode, c.txCode);
        EXPECT_EQ(form.TAC_ID, c.operation == Operation::Inquiry ? "2500" : c.tacId);
        EXPECT_EQ(form.SNUM, cardsim::FinancialCard::SerialText(serial));
        // The simulated card computes the signature again from the expected record, so this fails
        // if the form holds a signature over other bytes or another serial.
        EXPECT_EQ(form.TSAC, HexOf(card.ComputeTac(serial, HexBytes(c.record))));
        EXPECT_EQ(form.IssuerRemark,
                  "1112131415161718191A1B1C1D1E1F202122232425262728292A2B2C2D2E");

        const auto envelope = DevelopmentPeer().OpenEnvelope(output);
        // The lines below dereference the envelope, so the test must stop if it did not open.
        ASSERT_TRUE(envelope.has_value());
        EXPECT_TRUE(envelope->macRight);
        // The whole text is compared, which fixes the order of elements too. The bank number
        // 70000010 appears twice, as issuer and as paying bank.
        EXPECT_EQ(envelope->text,
                  "<Darvelox><tx_code>" + form.TXCode +
                      "</tx_code><session_id>SESSION-0123456789ABCDEF</session_id><issuer_id>"
                      "70000010</issuer_id><issuer_account>0000012345678908</issuer_account>"
                      "<issuer_remark>" +
                      form.IssuerRemark +
                      "</issuer_remark><client_dttm>20240102030405</client_dttm><atm><atm_no>"
                      "ATM00042</atm_no><atm_checkcode>12345678</atm_checkcode></atm><trns>"
                      "<tac_id>" +
                      form.TAC_ID + "</tac_id><trns_out_bank>70000010</trns_out_bank>" +
                      "<trns_out_account>" + form.OutAccount + "</trns_out_account><icc_no>" +
                      form.SNUM + "</icc_no><tsac>" + form.TSAC + "</tsac></trns></Darvelox>");
        EXPECT_EQ(trace.Text().find(kPin), std::string::npos);
    }
}

// A failed run must leave the caller's output untouched. Serial and signature change only once the
// card's write has succeeded, even if a later step fails.
TEST_F(Inquiries, FailuresLeaveTheOutputAndTheCardAnswerAlone) {
    // Lets a number of transmits pass and acts just before the last one counted: with 8, seven
    // empty hooks are queued and the eighth runs the action. The action is captured by value
    // because the hook runs after this function has returned.
    const auto ended = [](FakePcsc& f, int transmits, std::function<void(FakePcsc&)> then) {
        for (int i = 1; i < transmits; ++i) {
            f.BeforeNext(FakePcsc::Call::Transmit, [] {});
        }
        f.BeforeNext(FakePcsc::Call::Transmit, [&f, then] { then(f); });
    };
    // Placeholders for cases that change nothing. The loop calls both members without a test, and
    // an empty std::function would throw.
    const auto none = [](transactionForm&) {};
    const auto quiet = [](FakePcsc&) {};
    const struct {
        const char* name;
        Operation operation;
        std::function<void(transactionForm&)> prepare;
        std::function<void(FakePcsc&)> arrange;
        std::int32_t result;
        // Whether SNUM and TSAC were filled in, not whether a write was sent: a refused write
        // reaches the card but leaves this false.
        bool written;
    } cases[] = {
        {"PIN NULL", Operation::Dada, [](transactionForm& f) { f.PIN = "NULL"; }, quiet, -1, false},
        {"wrong PIN", Operation::Dada, [](transactionForm& f) { f.PIN = "999999"; }, quiet, 26120,
         false},
        {"wrong PIN", Operation::Inquiry, [](transactionForm& f) { f.PIN = "999999"; }, quiet,
         26120, false},
        {"record 2 refused", Operation::Dada, none,
         [](FakePcsc& f) {
             // The card's status word is passed on as the result: 6A82 in hexadecimal is 27266.
             f.AnswerNext({0x00, 0xB2, 0x02}, {0x6A, 0x82});
         },
         27266, false},
        {"record 2 refused", Operation::Inquiry, none,
         [](FakePcsc& f) {
             f.AnswerNext({0x00, 0xB2, 0x02}, {0x6A, 0x82});
         },
         27266, false},
        {"other card", Operation::Inquiry, [](transactionForm& f) { f.IssuerId = "70000011"; },
         quiet, 9940, false},
        {"other primary account", Operation::Inquiry,
         [](transactionForm& f) { f.IssuerAccount = "0000012345678909"; }, quiet, 9940, false},
        {"page account not on the card", Operation::Inquiry,
         [](transactionForm& f) { f.OutAccount = "0000000012345679"; }, quiet, 9940, false},
        {"account list unreadable", Operation::Inquiry, none,
         [&](FakePcsc& f) { ended(f, 8, [](FakePcsc& g) { g.RemoveCard(kReader); }); }, 8800,
         false},
        {"no page account over an unused record", Operation::Inquiry,
         [](transactionForm& f) {
             // Inquiry ends here with 9940, while Dada ends with 8800 for the same unused record.
             f.AccountIndex = "03";
             f.OutAccount = "";
         },
         quiet, 9940, false},
        {"no page account over an unused record", Operation::Dada,
         [](transactionForm& f) { f.AccountIndex = "03"; }, quiet, 8800, false},
        {"blank page account over an unused record", Operation::Dada,
         [](transactionForm& f) {
             f.AccountIndex = "03";
             // Sixteen spaces count as no account, just like an empty field.
             f.OutAccount = std::string(16, ' ');
         },
         quiet, 8800, false},
        {"all-zero page account over an unused record", Operation::Dada,
         [](transactionForm& f) {
             f.AccountIndex = "03";
             // The zeros are not taken for an account number either.
             f.OutAccount = "0000000000000000";
         },
         quiet, 8800, false},
        {"check code too long", Operation::Inquiry,
         [](transactionForm& f) { f.IFDCheckCode = "123456789"; }, quiet, 99, false},
        {"TAC_ID too long", Operation::Dada, [](transactionForm& f) { f.TAC_ID = "P611A10"; },
         quiet, 99, false},
        {"write refused", Operation::Dada, none,
         [](FakePcsc& f) {
             // Unlike a failed read, a refused write does not pass on its status word; the result
             // is 8900.
             f.AnswerNext({0x00, 0xE2}, {0x69, 0x85});
         },
         8900, false},
        {"write answered without data", Operation::Inquiry, none,
         [](FakePcsc& f) {
             // A success status alone is not enough, since serial and signature have to come in
             // the answer's data.
             f.AnswerNext({0x00, 0xE2}, {0x90, 0x00});
         },
         8900, false},
        {"TAC cut short", Operation::Dada, none,
         [](FakePcsc& f) {
             // The answer announces eight bytes of signature but brings four, so the stated length
             // must be checked against the data received.
             f.AnswerNext({0x00, 0xE2}, HexBytes("00 3030303031303031 00 08 A1A2A3A4 9000"));
         },
         8900, false},
        {"card gone at the write", Operation::Dada, none,
         [](FakePcsc& f) {
             f.FailTransmit({0x00, 0xE2}, pcsc::kRemovedCard);
         },
         8900, false},
        {"zero byte in the message", Operation::Dada,
         [](transactionForm& f) { f.sessionId = std::string("AB\0CD", 5); }, quiet, 99, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) +
                     (c.operation == Operation::Inquiry ? " (Inquiry)" : " (Dada)"));
        // One case takes the card out during its run, so each starts with a fresh insertion and
        // connection.
        fake.RemoveCard(kReader);
        fake.InsertCard(kReader, card);
        ASSERT_EQ(IFD_ConnectCard(ifd, kReaderName), 0);
        // Comes after the reconnect, so that the checks see only what the operation itself sent.
        Forget();
        transactionForm form = PageForm(c.operation);
        // Marker values, so that a change to either field can be told from no change.
        form.SNUM = "old-snum";
        form.TSAC = "old-tsac";
        c.prepare(form);
        // Armed after the reconnect, so the scripted answers and hooks meet the operation's calls.
        c.arrange(fake);
        std::string output = "earlier output";
        EXPECT_EQ(Run(c.operation, form, output), c.result);
        EXPECT_EQ(output, "earlier output");
        // The zero byte in the session id is noticed after the write, when the message is made, so
        // that case returns 99 with both fields filled.
        EXPECT_EQ(form.SNUM != "old-snum", c.written);
        EXPECT_EQ(form.TSAC != "old-tsac", c.written);
        // The cases left out did send a write: it either failed with 8900 or succeeded before a
        // later step failed.
        if (c.result != 8900 && !c.written) {
            EXPECT_EQ(WrittenRecord(), "") << "ended before the write";
        }
        EXPECT_EQ(trace.Text().find(kPin), std::string::npos);
        EXPECT_EQ(trace.Text().find("999999"), std::string::npos);
    }
}

// Sealing comes after signing, so an unusable key is noticed when the card has already used up a
// serial. The form keeps that serial and signature, while the output stays as it was.
TEST_F(Inquiries, AFailedSealIsNinetyNineAfterTheCardHasWritten) {
    MessageBoxRecorder boxes;
    BuildSettings broken = GetBuildSettings();
    broken.BankPublicKeyText = "not a key";
    transactionForm form = PageForm(Operation::Dada);
    std::string output = "earlier output";
    // Built here rather than through Run, which has no way to pass other settings.
    CTransaction engine(&ifd, broken);
    EXPECT_EQ(engine.DadaInquiryTransfer(form, output), 99);
    EXPECT_EQ(output, "earlier output");
    EXPECT_EQ(form.SNUM, "00001001");
    EXPECT_EQ(form.TSAC.size(), 16u);
}

// An empty PIN and lower-case "null" both mean no PIN, and the run succeeds without one.
// Upper-case "NULL" is different and ends a Dada run with -1.
TEST_F(Inquiries, EmptyPinSendsNoVerify) {
    for (const char* pin : {"", "null"}) {
        SCOPED_TRACE(pin);
        Forget();
        transactionForm form = PageForm(Operation::Dada);
        form.PIN = pin;
        std::string output;
        EXPECT_EQ(Run(Operation::Dada, form, output), 0);
        for (const std::string& command : Sent()) {
            EXPECT_FALSE(command.starts_with("0020"));
        }
        // Two fewer than the eight commands of a Dada run with a PIN.
        EXPECT_EQ(Sent().size(), 6u);
    }
}

}  // namespace
