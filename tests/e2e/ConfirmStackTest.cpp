// The confirmation dialogs against the real card stack (pcsc-lite, pcscd with the vpcd driver,
// the card simulator) on the machine's clock, driven through the headless host: "TransOLMAR"
// through the request server, and transfer confirmations committed by the transaction engine.
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "confirm/TransferConfirmVariants.h"
#include "reader/IfdReader.h"
#include "session/ResultCodes.h"
#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/CurlClient.h"
#include "support/DevelopmentPeer.h"
#include "support/ServerFixture.h"
#include "window/HeadlessHost.h"

namespace {

using card_rig::CardSimulator;
using card_rig::kReader0;

// Gives each test an inserted postal card and a headless host. A test starts the request server
// itself, or opens a dialog directly on a form and a card context.
class ConfirmStack : public ::testing::Test {
protected:
    void SetUp() override {
        CARD_RIG_NEEDS_STACK();
        card = std::make_unique<CardSimulator>(kReader0, "postal");
        ASSERT_TRUE(card->Inserted());
    }

    // A transfer of the postal card's customer, the PIN typed on the reader ("2") or on the
    // screen ("1").
    static transactionForm Form(const char* readerType) {
        // Issuer and account must be those the postal card reports, as the server test reads them,
        // since the dialog refuses a card that differs from the one of the login. SNUM and TSAC
        // stay empty: the commit fills them in.
        transactionForm form;
        form.IssuerId = "70000010";
        form.IssuerAccount = "0000012345678908";
        form.OutAccount = "0000000012345678";
        form.P_CODE = "G004A2";
        form.DADAAccount = "00012345678901";
        form.readerType = readerType;
        form.readerName = kReader0.name;
        form.DepositBank = "7000021";
        form.DepositAccount = "0000098765432101";
        form.transAmount = "9";
        form.PIN = "123456";
        form.AccountIndex = "02";
        form.sessionId = "SESSION-0123456789ABCDEF";
        form.transTime = "20260101030405";
        form.IFD_ID = "ATM00042";
        form.IFDCheckCode = "12345678";
        return form;
    }

    // The sealed message, opened with the development key: the postal card's giro account
    // debited by the card's signature over the amount in card form.
    static void ExpectSealedByThePostalCard(const std::string& sealed,
                                            const transactionForm& form) {
        // The helper's ASSERT leaves only the helper, so a calling test continues after a message
        // that does not open.
        const auto envelope = DevelopmentPeer().OpenEnvelope(sealed);
        ASSERT_TRUE(envelope.has_value());
        EXPECT_TRUE(envelope->macRight);
        const std::string& text = envelope->text;
        EXPECT_NE(text.find("<trns_out_account>0000000012345678</trns_out_account>"),
                  std::string::npos);
        // The form's "9" is in whole units; the message holds 14 digits, the last two of them
        // decimals, so 9 becomes 900 with zeros in front.
        EXPECT_NE(text.find("<trns_amount>00000000000900</trns_amount>"), std::string::npos);
        // The form is read after the dialog has run. SetData was given its address, so the serial
        // number and TAC written there can be compared with the sealed text.
        EXPECT_NE(text.find("<icc_no>" + form.SNUM + "</icc_no>"), std::string::npos);
        EXPECT_NE(text.find("<tsac>" + form.TSAC + "</tsac>"), std::string::npos);
        // Without this check an empty TAC would match an empty element and the comparison above
        // would pass.
        EXPECT_FALSE(form.TSAC.empty());
    }

    platform::HeadlessHost host;
    std::unique_ptr<CardSimulator> card;
};

TEST_F(ConfirmStack, TransOlmarShowsTheRequestAndItsCancelLeavesTheCardConnected) {
    RunningServer server;
    ASSERT_GT(server.Port(), 0);
    CurlClient client(RunningServer::CaFile());
    const std::string url = server.Url("https", "/service");
    // Captures the client and the address by reference, so both must outlive the lambda.
    const auto send = [&](const std::string& request) { return client.Post(url, request).body; };
    ASSERT_EQ(send("ConnectReader"), "ConnectReader||0");
    ASSERT_EQ(send(std::string("ConnectCard||") + kReader0.name), "ConnectCard||0");
    ASSERT_EQ(send("IssuerId"), "IssuerId||0||70000010");

    // Checks what the customer sees, then cancels with button 2. The payee line joins the first
    // three digits of the bank code to the account: 8120001 and 1234567890123456 show as
    // "812/1234567890123456".
    host.OnShow(208, [](platform::ScriptedWindow& w) {
        EXPECT_EQ(w.Text(1018), u"812/1234567890123456");
        EXPECT_EQ(w.Text(1017), u"1500");
        EXPECT_EQ(w.Text(1016).Left(4), u"700/");
        w.Click(2);
    });
    EXPECT_EQ(send("TransOLMAR||TX||G004A2||UP||SESSION||20260101||IFD||CHECK||1234FFFFFFFFFFFF||"
                   "AGENCY||8120001||1234567890123456||1500||1"),
              "TransOLMAR||8990||");
    EXPECT_EQ(host.ShownTemplates(), std::vector<int>{208});
    // Sent without connecting again, so an answer is possible only if the cancel left the card
    // session open.
    EXPECT_EQ(send("IssuerAccount"), "IssuerAccount||0||0000012345678908")
        << "the card stays connected";
}

TEST_F(ConfirmStack, AConfirmationWhileTheSessionHoldsTheCardConnectsAgainAndCommits) {
    // Stands for the session that read the card earlier. The dialog receives this same context and
    // has to cope with a card that is already connected.
    IfdContext ifd;
    ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
    transactionForm form = Form("2");
    CTransFConfirm dialog;
    dialog.SetData(&form);
    dialog.CardContext = &ifd;
    // Clicks the confirm button as soon as the dialog shows; DoModal then returns the result of
    // the commit.
    host.OnShow(193, [](platform::ScriptedWindow& w) { w.Click(1019); });
    EXPECT_EQ(dialog.DoModal(), rc::kOk);
    ExpectSealedByThePostalCard(dialog.SealedResult, form);
    EXPECT_TRUE(host.MessageBoxes().empty());
}

TEST_F(ConfirmStack, AnotherCardAtThePromptIsRefusedUntilTheRightOneIsBack) {
    IfdContext ifd;
    ASSERT_EQ(IFD_ConnectCard(ifd, kReader0.name), 0);
    transactionForm form = Form("1");
    // The constructor argument is the dialog template, the same number the OnShow handler below
    // waits for.
    CTransFConfirmEx dialog(214);
    dialog.SetData(&form);
    dialog.CardContext = &ifd;
    dialog.RemainingSeconds = 60;

    // The customer swaps the card at the first prompt and puts the right one back at the second.
    std::future<bool> customer;
    int prompts = 0;
    host.OnShow(191, [&](platform::ScriptedWindow&) {
        // The count decides the card: prompt 1 brings in "postal-other", prompt 2 the card the
        // form belongs to.
        const char* profile = ++prompts == 1 ? "postal-other" : "postal";
        // The swap runs on another thread so that the prompt's handler can return and the prompt
        // can notice the card's change. The profile is captured by value because it is a local of
        // the handler.
        customer = std::async(std::launch::async, [this, profile] {
            return card->Remove() && card->InsertProfile(profile);
        });
    });
    // The first click ends in the refusal, which leaves the dialog open. The click queued with
    // After then runs as a second attempt, with a new prompt and the right card.
    host.OnShow(214, [](platform::ScriptedWindow& w) {
        w.Click(1019);
        w.After(std::chrono::milliseconds(0),
                [](platform::ScriptedWindow& later) { later.Click(1019); });
    });
    EXPECT_EQ(dialog.DoModal(), rc::kOk);
    EXPECT_TRUE(customer.get());
    EXPECT_EQ(prompts, 2);
    // One box for two attempts: the first was refused, the second passed without a message. The
    // text says that the card differs from the one used at login and asks for the correct card.
    ASSERT_EQ(host.MessageBoxes().size(), 1u);
    EXPECT_EQ(host.MessageBoxes()[0].request.text,
              u"登入所使用的卡片與現行卡片不符，請插入正確的卡片");
    ExpectSealedByThePostalCard(dialog.SealedResult, form);
}

}  // namespace
