// TransOLMAR's ways to the card, and the reader refresh, on the in-process fake with the
// headless host.
#include <gtest/gtest.h>

#include <optional>

#include "OperationTest.h"
#include "support/MessageBoxRecorder.h"
#include "window/HeadlessHost.h"

namespace {

// The prompt is recognised by this template number in the host's list of shown templates, and has
// to stay equal to the one the prompt uses.
constexpr int kPromptTemplate = 191;
constexpr const char16_t* kCaption = u"瀚岳儲匯Vextal";

// What happens to the card while the re-insert prompt polls the reader. Leaving the card in is
// also used for the cases that show no prompt.
enum class Customer { LeavesTheCard, ReinsertsIt, PutsBackAnother };

// Runs TransOLMAR with a customer who acts during the call. The call returns only when the prompt
// has ended, so the removal and the insertion are queued beforehand and run from within the
// reader's status calls.
class ConnectionSteps : public OperationTest {
protected:
    static transactionForm OlmarForm() {
        transactionForm form = PageForm();
        form.TAC_ID = "P014A1";
        form.TXCode = "2580";
        form.DepositAccount = "0000000087654321";
        return form;
    }

    // The fourth argument chooses the way to the card: "0" restarts the connection and "1" asks
    // the customer to re-insert the card. The "Y" is the same for every test here.
    std::int32_t Olmar(transactionForm& form, std::string& output, std::string_view reinsert) {
        CTransaction engine(&ifd);
        return engine.TransOLMAR(form, output, "Y", reinsert);
    }

    // The customer at the prompt's polls: the card out at the first, back at the second.
    void AtThePrompt(Customer customer) {
        if (customer == Customer::LeavesTheCard) {
            return;
        }
        fake.BeforeNext(FakePcsc::Call::GetStatusChange, [this] { fake.RemoveCard(kReader); });
        fake.BeforeNext(FakePcsc::Call::GetStatusChange, [this, customer] {
            if (customer == Customer::PutsBackAnother) {
                cardsim::CardProfile profile = Postal();
                // The other card differs from the first in its issuer number alone, so the refusal
                // with 9940 rests on that number and not on the accounts or the PIN.
                profile.issuerId = "70000099";
                another = std::make_unique<cardsim::FinancialCard>(profile);
            }
            fake.InsertCard(kReader, customer == Customer::PutsBackAnother ? *another : Card());
        });
    }

    // Owned by the fixture and not by the queued function, so the card still exists when that
    // function has returned and the engine talks to it.
    std::unique_ptr<cardsim::FinancialCard> another;
};

TEST_F(ConnectionSteps, OlmarReachesTheCardByItsFlags) {
    // An empty PIN and the text "null" are treated alike: no VERIFY is sent, which makes 8
    // commands and not 9, and with "1" there is no prompt either. Another card costs 13 commands
    // and not 14, because the write is left out.
    const struct {
        const char* name;
        const char* pin;
        const char* reinsert;
        Customer customer;
        std::int32_t result;
        std::size_t commands;
        bool prompted;
        const char16_t* box;
    } cases[] = {
        {"restart", kPostalPin, "0", Customer::LeavesTheCard, 0, 9, false, nullptr},
        {"re-inserted", kPostalPin, "1", Customer::ReinsertsIt, 0, 14, true, nullptr},
        {"left in", kPostalPin, "1", Customer::LeavesTheCard, 8990, 6, true,
         u"您未依指示抽拔晶片卡，請按下畫面之確認鍵，依指示重新操作"},
        {"another card", kPostalPin, "1", Customer::PutsBackAnother, 9940, 13, true, nullptr},
        {"no PIN", "", "1", Customer::LeavesTheCard, 0, 8, false, nullptr},
        {"null PIN", "null", "0", Customer::LeavesTheCard, 0, 8, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have ended with the card removed or exchanged, so a new one goes in.
        UseCard(Postal());
        // A new host for each case, so its lists of templates and message boxes start empty.
        platform::HeadlessHost host;
        // Has to come before the transaction, which polls the reader while it runs.
        AtThePrompt(c.customer);
        transactionForm form = OlmarForm();
        form.PIN = c.pin;
        const std::uint32_t serial = Card().NextSerial();
        std::string output = "earlier output";
        EXPECT_EQ(Olmar(form, output, c.reinsert), c.result);
        EXPECT_EQ(Sent().size(), c.commands);
        EXPECT_EQ(WriteSent(), c.result == 0);
        // The cases that verify the PIN send at least 9 commands and the others at most 8, so the
        // count tells them apart. The exchanged card is among the verified ones, although nothing
        // is written with it.
        EXPECT_EQ(VerifySent(), c.commands >= 9);
        const auto& shown = host.ShownTemplates();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), kPromptTemplate), c.prompted ? 1 : 0);
        // An assertion, because front() below needs a box to exist.
        ASSERT_EQ(host.MessageBoxes().size(), c.box != nullptr ? 1u : 0u);
        if (c.box != nullptr) {
            const auto& box = host.MessageBoxes().front();
            EXPECT_EQ(box.request.text, c.box);
            EXPECT_EQ(box.request.caption, kCaption);
            EXPECT_EQ(box.request.type, MB_OK | MB_ICONWARNING);
            EXPECT_EQ(box.ownerTemplate, 0);
        }
        EXPECT_FALSE(TraceHoldsPin());
        if (c.result != 0) {
            EXPECT_EQ(output, "earlier output");
            continue;
        }
        const std::string record = WrittenRecord();
        EXPECT_EQ(RecordText(record, 0, 18), "258000000000100000");
        EXPECT_EQ(RecordText(record, 18, 16), "0000000087654321");
        EXPECT_EQ(Element(Opened(output, form, serial), "trns_out_account"), form.OutAccount);
    }
}

TEST_F(ConnectionSteps, RestartTracesItsCalls) {
    transactionForm form = OlmarForm();
    std::string output;
    ASSERT_EQ(Olmar(form, output, "0"), 0);
    const std::string text = trace.Text();
    const std::size_t opening = text.find("CTransaction::TransOLMAR\n");
    // Searching from the opening line and for both calls as one text checks the order: disconnect
    // directly before connect, and both after the operation has begun.
    const std::size_t restart =
        text.find("Call IFD_DisConnectCard\nCall IFD_ConnectReader\n", opening);
    ASSERT_NE(opening, std::string::npos);
    EXPECT_NE(restart, std::string::npos);
}

TEST_F(ConnectionSteps, APromptThatCannotBeShownIsCancelledWithoutABox) {
    // No headless host is created here, so the prompt has nothing to appear on. The result is
    // 8990, as for a card left in, but without the box that tells the customer to start again.
    MessageBoxRecorder boxes;
    transactionForm form = OlmarForm();
    std::string output = "earlier output";
    EXPECT_EQ(Olmar(form, output, "1"), 8990);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(VerifySent());
    EXPECT_FALSE(WriteSent());
}

TEST_F(ConnectionSteps, AFailedRefreshShowsItsBox) {
    for (const bool mac : {false, true}) {
        SCOPED_TRACE(mac ? "TransMAC" : "TransOLMAR");
        UseCard(Postal());
        MessageBoxRecorder boxes;
        // Fails the reader connection before the card is reached, which is why no command at all
        // is expected below. TransMAC and TransOLMAR must answer it alike.
        fake.FailNext(FakePcsc::Call::EstablishContext, platform::pcsc::kNoService);
        transactionForm form = OlmarForm();
        std::string output = "earlier output";
        CTransaction engine(&ifd);
        EXPECT_EQ(mac ? engine.TransMAC(form, output) : Olmar(form, output, "0"), 8990);
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(output, "earlier output");
        // The recorder is created anew for each operation, so exactly one box is expected per
        // round, and the assertion protects the indexing that follows.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, u"讀卡機連線失敗，請確認讀卡機是否已安裝妥當!");
        EXPECT_EQ(boxes.shown[0].caption, kCaption);
        EXPECT_EQ(boxes.shown[0].type, MB_OK | MB_ICONWARNING);
    }
}

}  // namespace
