// The FIDO identity checks on the in-process fake with the headless host: the ways to the card,
// the check against the login card, and their records.
#include <gtest/gtest.h>

#include <algorithm>

#include "OperationTest.h"
#include "window/HeadlessHost.h"

namespace {

// The checks count this id in the host's list of shown templates, so a run that prompts must show
// it exactly once.
constexpr int kPromptTemplate = 191;
// The account that passes with AccountIndex "01" in the table of account checks below. Index "02"
// pairs with 0000000012345678, and "03" is an unused record.
constexpr const char* kCardAccount = "0000012345678908";

// Picks both the form that FidoForm fills and the engine method that Run calls, so the two stay
// matched.
enum class Check { Verify, OpenBanking };
enum class Customer { LeavesTheCard, ReinsertsIt };

// Each case builds a form, arms the customer's moves, runs one check on a fresh engine and then
// reads the commands, boxes, templates and trace it left behind.
class FidoOperations : public OperationTest {
protected:
    // The form the FIDO commands leave: the page's account in OutAccount and DepositAccount.
    static transactionForm FidoForm(Check check, const char* pageAccount = kCardAccount) {
        transactionForm form = PageForm();
        form.IssuerId = "700";
        form.OutAccount = pageAccount;
        form.DepositAccount = pageAccount;
        form.DepositBank = "70000000";
        if (check == Check::Verify) {
            form.TXCode = "2590";
            form.TAC_ID = "P611AD";
            // Sixteen digits here and fourteen for open banking: the amount goes into the signed
            // record as it stands, so its length fixes where the later fields begin.
            form.transAmount = "0000000000000000";
        } else {
            form.TXCode = "2566";
            form.TAC_ID = "2566";
            form.transAmount = "00000000000000";
            // The two codes sit side by side in the record, as "0102" at byte 56.
            form.FidoOBCode1 = "01";
            form.FidoOBCode2 = "02";
            form.CustomerId = "A123456789";
        }
        return form;
    }

    std::int32_t Run(Check check, transactionForm& form, std::string& output) {
        // The engine lasts for one call, while ifd and the form outlive it. The form is passed by
        // reference because a successful check rewrites TAC_ID, which the tests read afterwards.
        CTransaction engine(&ifd);
        return check == Check::Verify ? engine.FidoVerify(form, output)
                                      : engine.FidoVerifyOB(form, output);
    }

    // The customer at the prompt's polls: the card out at the first, back at the second.
    void AtThePrompt(Customer customer) {
        if (customer == Customer::LeavesTheCard) {
            return;
        }
        // The two hooks are used up in the order queued, one per poll. Swapped, the card would be
        // inserted while still present and then be gone for the rest of the run.
        fake.BeforeNext(FakePcsc::Call::GetStatusChange, [this] { fake.RemoveCard(kReader); });
        fake.BeforeNext(FakePcsc::Call::GetStatusChange,
                        [this] { fake.InsertCard(kReader, Card()); });
    }
};

// A PIN decides whether the card must be handled anew. With one, P611AD and open banking ask the
// customer to take the card out and put it back, while another kind restarts the reader without
// asking. With an empty or "null" PIN neither happens.
TEST_F(FidoOperations, WaysToTheCardByKindAndPin) {
    const struct {
        const char* name;
        Check check;
        const char* tacId;
        const char* pin;
        Customer customer;
        std::int32_t result;
        bool prompted;
        bool restarted;
        // Also tells the way taken: 8 means the PIN was verified, 7 that it was not, and 0 that
        // the run ended before the card was sent anything.
        std::size_t commands;
    } cases[] = {
        {"P611AD with a PIN", Check::Verify, "P611AD", kPostalPin, Customer::ReinsertsIt, 0, true,
         false, 8},
        {"P611AD, card left in", Check::Verify, "P611AD", kPostalPin, Customer::LeavesTheCard, 8990,
         true, false, 0},
        {"another kind", Check::Verify, "P611A1", kPostalPin, Customer::LeavesTheCard, 0, false,
         true, 8},
        {"P611AD without a PIN", Check::Verify, "P611AD", "", Customer::LeavesTheCard, 0, false,
         false, 7},
        {"another kind, PIN null", Check::Verify, "P611A1", "null", Customer::LeavesTheCard, 0,
         false, false, 7},
        {"with a PIN", Check::OpenBanking, "2566", kPostalPin, Customer::ReinsertsIt, 0, true,
         false, 8},
        {"card left in", Check::OpenBanking, "2566", kPostalPin, Customer::LeavesTheCard, 8990,
         true, false, 0},
        {"without a PIN", Check::OpenBanking, "2566", "", Customer::LeavesTheCard, 0, false, false,
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.check == Check::Verify ? " (FidoVerify)" : ""));
        UseCard(Postal());
        platform::HeadlessHost host;
        // The hooks must be armed before Run, since the prompt polls inside that call.
        AtThePrompt(c.customer);
        transactionForm form = FidoForm(c.check);
        form.TAC_ID = c.tacId;
        form.PIN = c.pin;
        std::string output = "earlier output";
        EXPECT_EQ(Run(c.check, form, output), c.result);
        EXPECT_EQ(Sent().size(), c.commands);
        EXPECT_EQ(VerifySent(), c.commands == 8);
        EXPECT_EQ(WriteSent(), c.result == 0);
        // 00A404 selects an application by name. Runs with a PIN may send it too, so it marks the
        // refresh only when no VERIFY went out.
        EXPECT_EQ(SentStartingWith("00A404") && !VerifySent(), c.commands == 7) << "refreshed";
        const auto& shown = host.ShownTemplates();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), kPromptTemplate), c.prompted ? 1 : 0);
        // The two trace lines must follow each other directly, so a disconnect and a later,
        // unrelated connect do not count as a restart.
        EXPECT_EQ(trace.Text().find("Call IFD_DisConnectCard\nCall IFD_ConnectReader\n") !=
                      std::string::npos,
                  c.restarted);
        // The line end in the pattern matters: without it "FidoVerify" would also match the trace
        // of FidoVerifyOB.
        EXPECT_NE(trace.Text().find(c.check == Check::Verify ? "CTransaction->FidoVerify\n"
                                                             : "CTransaction->FidoVerifyOB\n"),
                  std::string::npos);
        EXPECT_EQ(output != "earlier output", c.result == 0);
        // A card left in the reader is told to the customer.
        EXPECT_EQ(host.MessageBoxes().size(), c.result == 8990 ? 1u : 0u);
        EXPECT_FALSE(TraceHoldsPin());
    }
}

// The page's account must equal, over its whole length, the one in the record AccountIndex names.
// Another account of the same card is refused, and so is the right one with four more digits. An
// unused record matches nothing, not even its own zeros or an empty page account.
TEST_F(FidoOperations, VerifyChecksTheLoginCardsAccount) {
    const struct {
        const char* name;
        const char* accountIndex;
        const char* pageAccount;
        std::int32_t result;
        bool box;
    } cases[] = {
        {"the card's selected account", "01", kCardAccount, 0, false},
        {"the card's other account", "02", "0000000012345678", 0, false},
        {"another account of the card", "01", "0000000012345678", 9940, true},
        {"an account the card does not hold", "01", "0000000099999999", 9940, true},
        {"the account and more", "01", "00000123456789080000", 9940, true},
        {"unused record, an account of the card", "03", kCardAccount, 9940, true},
        {"unused record, its own zeros", "03", "0000000000000000", 9940, true},
        {"unused record, no page account", "03", "", 9940, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        platform::HeadlessHost host;
        transactionForm form = FidoForm(Check::Verify, c.pageAccount);
        // P611A1 does not prompt, so no customer has to be played here.
        form.TAC_ID = "P611A1";
        form.AccountIndex = c.accountIndex;
        // Read before the run, because Opened needs the serial that the coming write will use.
        const std::uint32_t serial = Card().NextSerial();
        std::string output = "earlier output";
        EXPECT_EQ(Run(Check::Verify, form, output), c.result);
        EXPECT_EQ(WriteSent(), c.result == 0);
        // Stops the test on a wrong count, since front() on an empty list would be undefined.
        ASSERT_EQ(host.MessageBoxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            const auto& box = host.MessageBoxes().front();
            EXPECT_EQ(box.request.text, u"登入所使用的卡片與現行卡片不符，請插入正確的卡片");
            EXPECT_EQ(box.request.caption, u"FIDO身分核驗");
            EXPECT_EQ(box.request.type, MB_OK | MB_ICONWARNING);
            EXPECT_EQ(box.ownerTemplate, 0);
        }
        if (c.result != 0) {
            EXPECT_EQ(output, "earlier output");
            // A refusal leaves the page's TAC_ID as it came; just a completed check replaces it.
            EXPECT_EQ(form.TAC_ID, "P611A1");
            continue;
        }
        EXPECT_EQ(form.TAC_ID, "2590");
        const std::string message = Opened(output, form, serial);
        EXPECT_EQ(Element(message, "tac_id"), "2590");
        EXPECT_EQ(Element(message, "trns_out_account"), c.pageAccount);
    }
}

// The record mixes two encodings: TXCode, amount and account are ASCII, while TAC_ID, check code
// and time are EBCDIC. Its length is 4 + 16 + 6 + 8 + 14 + 16 = 64 bytes. It carries P611A1,
// although the message and the form end up with 2590.
TEST_F(FidoOperations, VerifySignsItsEbcdicRecord) {
    platform::HeadlessHost host;
    transactionForm form = FidoForm(Check::Verify);
    form.TAC_ID = "P611A1";
    std::string output;
    ASSERT_EQ(Run(Check::Verify, form, output), 0);
    EXPECT_EQ(WrittenRecord(),
              "32353930"                            // TXCode
              "30303030303030303030303030303030"    // sixteen zero digits
              "D7F6F1F1C1F1"                        // P611A1 in EBCDIC
              "F1F2F3F4F5F6F7F8"                    // check code
              "F2F0F2F4F0F1F0F2F0F3F0F4F0F5"        // time
              "30303030303132333435363738393038");  // the card's account
    EXPECT_EQ(Element(DevelopmentPeer().OpenEnvelope(output)->text, "trns_amount"),
              "0000000000000000");
}

// The layout is 34 bytes of code, amount and account, 22 of check code and time, 4 of the two
// codes and 30 of identity number, 90 in all. A value too long for its field ends the run with 99
// before the write; it is not cut to fit.
TEST_F(FidoOperations, OpenBankingSignsItsNinetyByteRecord) {
    const struct {
        const char* name;
        const char* customerId;
        const char* code1;
        std::int32_t result;
    } cases[] = {
        {"identity number of 10", "A123456789", "01", 0},
        {"identity number of 30", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "01", 0},
        {"no identity number", "", "01", 0},
        {"identity number of 31", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "01", 99},
        {"code of 3", "A123456789", "012", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        platform::HeadlessHost host;
        transactionForm form = FidoForm(Check::OpenBanking);
        // Without a PIN there is no prompt, so the card can stay in the reader.
        form.PIN = "";
        form.CustomerId = c.customerId;
        form.FidoOBCode1 = c.code1;
        const std::uint32_t serial = Card().NextSerial();
        std::string output = "earlier output";
        EXPECT_EQ(Run(Check::OpenBanking, form, output), c.result);
        EXPECT_EQ(WriteSent(), c.result == 0);
        if (c.result != 0) {
            EXPECT_EQ(output, "earlier output");
            continue;
        }
        const std::string record = WrittenRecord();
        // Two hexadecimal digits per byte, so 90 bytes give 180. The fixed offsets below depend on
        // this length.
        ASSERT_EQ(record.size(), 180u);
        // 5A is the length byte of the write command, 90 in decimal.
        EXPECT_TRUE(SentStartingWith("00E210805A"));
        EXPECT_EQ(RecordText(record, 0, 34), "256600000000000000" + std::string(kCardAccount));
        EXPECT_EQ(RecordText(record, 34, 22), "1234567820240102030405");
        EXPECT_EQ(RecordText(record, 56, 4), "0102");
        std::string customerId = c.customerId;
        // A short identity number is filled up with zero bytes, not spaces: ten characters get
        // twenty of them, and none at all gives thirty.
        customerId.resize(30, '\0');
        EXPECT_EQ(RecordText(record, 60, 30), customerId);
        const std::string message = Opened(output, form, serial);
        EXPECT_EQ(Element(message, "tac_id"), "2566");
        EXPECT_EQ(Element(message, "trns_out_account"), kCardAccount);
    }
}

}  // namespace
