// The encrypted transfer commands end to end: a client on loopback (HTTPS or WebSocket over TLS)
// sends requests encrypted as the page does, through the request server, the real card stack
// (pcsc-lite, pcscd with the vpcd driver) and the card simulator; the dialogs are worked on the
// headless host and the transfer is committed by the transaction engine on the simulated card.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "commands/TransferFlowSeams.h"
#include "resources/templates/ConfirmDialogIds.h"
#include "resources/templates/TransferInputIds.h"
#include "support/CardRig.h"
#include "support/CardStackTest.h"
#include "support/DevelopmentPeer.h"
#include "support/HexBytes.h"
#include "support/PageExchange.h"
#include "support/QtTestApplication.h"
#include "support/SealedMessage.h"
#include "support/ServerFixture.h"
#include "support/TransferRequest.h"
#include "toolkit/TransferInputDialog.h"
#include "window/HeadlessHost.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using namespace std::chrono_literals;
using card_rig::CardSimulator;
using card_rig::kReader0;
using Window = platform::ScriptedWindow;

constexpr const char* kNewPin = "864209";  // the postal card's PIN once the test changed it
constexpr const char* kBankPin = "246810";

// Empty pieces are kept, so positions in a reply stay fixed: "Transfer_V2||9940||" gives
// "Transfer_V2", "9940" and "". A text without bars gives one piece.
std::vector<std::string> Split(const std::string& reply) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t bar = reply.find("||"); bar != std::string::npos;
         bar = reply.find("||", start)) {
        pieces.push_back(reply.substr(start, bar - start));
        start = bar + 2;
    }
    pieces.push_back(reply.substr(start));
    return pieces;
}

// For failure messages only. It puts bars after the last piece too, so it does not give back the
// exact reply.
std::string Joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces) {
        text += piece + "||";
    }
    return text;
}

// Looks up the position that shows the digit in this dialog, as the keypad's order is not assumed.
// A missing digit marks the test failed but still returns a key, so the dialog is worked to its
// end and not left open.
int KeyOf(const TransferInputDialog& dialog, char digit) {
    for (int k = 0; k < CVKB::kPositions; ++k) {
        if (dialog.keypad.shown[std::size_t(k)] == digit) {
            return transfer_input::kFirstKey + k;
        }
    }
    ADD_FAILURE() << "no key shows " << digit;
    return transfer_input::kFirstKey;
}

// Looks each digit up again just before its click. The digits land in the field chosen last, which
// the caller has to select beforehand.
void Press(Window& window, const TransferInputDialog& dialog, std::string_view digits) {
    for (const char digit : digits) {
        window.Click(KeyOf(dialog, digit));
    }
}

// Returns the first item that begins with the prefix. With no match the test is marked failed and
// item 0 is chosen, so the script can continue.
int ItemOf(const Window& window, int combo, const CString& prefix) {
    const CStringArray& items = window.Control(combo).items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Left(prefix.GetLength()) == prefix) {
            return static_cast<int>(i);
        }
    }
    ADD_FAILURE() << "no item begins with " << prefix.ToUtf8();
    return 0;
}

// What the customer types in an input dialog before its confirm button.
struct Typed {
    // Without arguments this describes a transfer to a mobile number with the PIN given on the
    // reader.
    explicit Typed(std::string transferee = "", std::string screenPin = "")
        : account(std::move(transferee)), pin(std::move(screenPin)) {}

    std::string account;  // empty for a mobile number
    std::string pin;      // empty: typed on the reader
    // Whether bank 812 is chosen in the combo before the account is typed.
    bool bankCombo = false;
    // Whether the account display is clicked first; when false, the digits go to the field the
    // dialog starts in.
    bool clickAccount = false;
    // Whole dollars as typed. The sealed message carries them with two decimals in 14 digits, so
    // 1000 becomes 00000000100000, the default that ExpectSealed compares with.
    std::string amount = "1000";
};

// A transferee at bank 812, chosen before the account is typed.
Typed AtBank812(std::string account) {
    Typed typed(std::move(account));
    typed.bankCombo = true;
    typed.clickAccount = true;
    return typed;
}

// Fills the dialog in a fixed order: bank, account, amount, PIN, verification code, confirm. The
// keypad is shared by the fields, so each click on a display decides where the next digits go.
void TypeAndConfirm(Window& window, const TransferInputDialog& dialog, const Typed& typed) {
    using namespace transfer_input;
    if (typed.bankCombo) {
        window.Choose(kBankCodeCombo, ItemOf(window, kBankCodeCombo, u"812"));
    }
    if (typed.clickAccount) {
        window.Click(kAccountDisplay);
    }
    Press(window, dialog, typed.account);
    // With no account to type, the amount display is not clicked and the amount goes to the field
    // the dialog starts in.
    if (!typed.account.empty()) {
        window.Click(kAmountDisplay);
    }
    Press(window, dialog, typed.amount);
    // An empty PIN leaves the PIN field alone; the PIN is then given on the reader.
    if (!typed.pin.empty()) {
        window.Click(kPinDisplay);
        Press(window, dialog, typed.pin);
    }
    window.Click(kVerifyCodeEdit);
    // The code is read from the dialog object itself, since a script cannot read it off the
    // picture.
    Press(window, dialog, dialog.verifyCodeImage.VerifyCode.ToUtf8());
    window.Click(kConfirm);
}

// Fixture for the transfer commands. A test puts a card in, registers scripts by template id with
// Type and PressConfirm, and then calls send, during which those scripts run. Scripts have to be
// registered before the request that shows their dialog.
class TransferCommandStack : public card_rig::StackTest<::testing::TestWithParam<Transport>> {
protected:
    void SetUp() override {
        StackTest::SetUp();
        // A failed or skipped base SetUp does not stop this one by itself, so the rest is left out
        // here.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_GT(server.Port(), 0);
        // The dialog announces itself through this hook, and its address is kept for the scripts,
        // which need its keypad and verification code. The pointer is of use only while that
        // dialog is open.
        seams.inputReady = [this](const TransferInputDialog& dialog) { input = &dialog; };
        // Template 222 comes up between the input dialog and what follows it; it is answered for
        // all tests, as an unanswered one would hold up the request.
        host.OnShow(222, [](Window& alert) { alert.Click(IDOK); });
        send = GetParam().open(server);
    }

    void TearDown() override {
        // get() waits for the thread that moves the card, so it has finished before the fixture's
        // members are destroyed.
        if (customer.valid()) {
            EXPECT_TRUE(customer.get()) << "the card went out and came back";
        }
        const std::string traces = trace.Text();
        // Runs after each test, so even a test of a failure reply checks that no PIN was traced.
        for (const char* pin : {kNewPin, kBankPin}) {
            EXPECT_THAT(traces, Not(HasSubstr(pin))) << "a PIN reached the debug output";
        }
    }

    // The postal card, its PIN changed so that it appears in no account number.
    void UsePostalCard() {
        // The card starts with the PIN 123456, which also occurs in accounts such as
        // 12345690000001. The search of the trace in TearDown would then find the account, hence
        // the change to a PIN that is unique here.
        card =
            std::make_unique<CardSimulator>(kReader0, "postal", std::vector<std::string>{}, true);
        ASSERT_TRUE(card->Inserted());
        ASSERT_EQ(send("ConnectReader"), "ConnectReader||0");
        ASSERT_EQ(send(std::string("ConnectCard||") + kReader0.name), "ConnectCard||0");
        // The PIN has to be verified before it can be changed. It is sent as 16 hexadecimal
        // digits, six of PIN and ten F as padding.
        ASSERT_EQ(send("VerifyPIN||123456FFFFFFFFFF"), "VerifyPIN||0");
        ASSERT_EQ(send(std::string("ChangePassword||") + kNewPin + "FFFFFFFFFF"),
                  "ChangePassword||0");
        // Lets go of the card, so that the transfer command under test makes its own connection.
        ASSERT_EQ(send("DisConnectCard||1"), "DisConnectCard||0");
    }

    void UseBankCard() {
        card = std::make_unique<CardSimulator>(kReader0, "bank", std::vector<std::string>{}, true);
        ASSERT_TRUE(card->Inserted());
    }

    // For the bank card the issuer and account are set to those of that card, as a request naming
    // another card is refused with 9940. The postal card goes with the defaults of
    // TransferRequest.
    TransferRequest Request(const std::string& command, const std::string& pCode,
                            bool bankCard = false) const {
        TransferRequest request;
        request.command = command;
        request.pCode = pCode;
        request.readerName = kReader0.name;
        if (bankCard) {
            request.issuerId = "81200123";
            request.account = "0000123456789012";
        }
        return request;
    }

    void Type(int templateId, Typed typed) {
        // typed is captured by value because the script runs later, during send. input is read
        // only then, after the hook has set it for the dialog being shown.
        host.OnShow(templateId, [this, typed](Window& w) { TypeAndConfirm(w, *input, typed); });
    }
    void PressConfirm(int templateId) {
        host.OnShow(templateId, [](Window& w) { w.Click(confirm_ids::kConfirm); });
    }

    // The sealed message of a reply opened with the development key: its MAC line right, the
    // card's one write in it, and the transferee and the amount typed.
    void ExpectSealed(const std::string& sealed, const std::string& transferee,
                      const std::string& amount = "00000000100000") {
        const std::string text = ExpectSealedByTheCard(sealed, card->Log());
        // The transferee need only be contained in the element, which leaves room for padding; the
        // amount has to match exactly.
        EXPECT_THAT(Element(text, "trns_in_account"), HasSubstr(transferee)) << text;
        EXPECT_EQ(Element(text, "trns_amount"), amount);
    }

    platform::DebugCapture trace;
    platform::HeadlessHost host;
    // The host and the seams stand before the server, so they are destroyed after it and remain
    // valid for a command still being served.
    TransferFlowSeams seams;
    // Installs the seams by address, so it has to follow them and is destroyed first.
    ScopedTransferFlowSeams useSeams{&seams};
    const TransferInputDialog* input = nullptr;
    RunningServer server;
    std::unique_ptr<CardSimulator> card;
    // Declared after the card: if it still holds a running task, its destructor waits for it while
    // the card exists.
    std::future<bool> customer;
    Exchange send;
};

TEST_P(TransferCommandStack, PassbookTransferWithThePinOnTheScreen) {
    UsePostalCard();
    TransferRequest request = Request("Transfer_V2", "P014A1");
    request.readerType = "1";
    Type(194, Typed("12345690000001", kNewPin));
    PressConfirm(214);
    // With the PIN typed on the screen the card has to be taken out and put back. That is done on
    // another thread, so the script returns and the prompt can follow the card; TearDown checks
    // the outcome.
    host.OnShow(191, [this](Window&) {
        customer =
            std::async(std::launch::async, [this] { return card->Remove() && card->Insert(); });
    });
    const std::vector<std::string> reply = Split(send(request.Text()));
    // Fatal, because the pieces are then read by index.
    ASSERT_EQ(reply.size(), 6u) << Joined(reply);
    EXPECT_EQ(reply[1], "0");
    ExpectSealed(reply[2], "12345690000001");
    EXPECT_EQ(reply[3], "");
    EXPECT_EQ(reply[4], "null");
    // The last piece is encrypted under the IV of the request, so it is decrypted with that IV
    // before it is compared.
    EXPECT_EQ(DevelopmentPeer().DecryptValue(request.iv, reply[5]), "0");
    // Fixes the order as well as the set: input, alert, confirmation, and only then the prompt to
    // move the card.
    EXPECT_EQ(host.ShownTemplates(), (std::vector<int>{194, 222, 214, 191}));
}

TEST_P(TransferCommandStack, BankCardToABankAccountWithThePinOnTheReader) {
    UseBankCard();
    Type(202, AtBank812("0123456789012345"));
    PressConfirm(215);
    const std::vector<std::string> reply = Split(send(Request("Transfer_V2", "0306", true).Text()));
    ASSERT_EQ(reply.size(), 6u) << Joined(reply);
    EXPECT_EQ(reply[1], "0");
    ExpectSealed(reply[2], "0123456789012345");
    EXPECT_EQ(reply[3], "2524");
    EXPECT_EQ(reply[4], "null");
    // For the bank card this piece is the plain word null, where the postal card's reply has an
    // encrypted value.
    EXPECT_EQ(reply[5], "null");
}

TEST_P(TransferCommandStack, TransferV3ThenItsActivity) {
    UsePostalCard();
    const TransferRequest request = Request("Transfer_V3", "P014A1");
    Type(194, Typed("12345690000001"));
    // The first command only takes the input. Its reply holds the session, a value and the
    // transferee, but no sealed message, since the transfer is still to be confirmed.
    const std::vector<std::string> armed = Split(send(request.Text()));
    ASSERT_EQ(armed.size(), 5u) << Joined(armed);
    EXPECT_EQ(armed[1], "0");
    EXPECT_EQ(armed[2], request.sessionId);
    EXPECT_EQ(armed[3], "70000010");
    EXPECT_THAT(armed[4], HasSubstr("12345690000001"));

    // Registered only now, as the confirmation belongs to the second command.
    PressConfirm(224);
    const std::vector<std::string> reply =
        Split(send("Transfer_V3_ACT||" + request.Value(3) + "||王小明"));
    ASSERT_EQ(reply.size(), 6u) << Joined(reply);
    EXPECT_EQ(reply[1], "0");
    ExpectSealed(reply[2], "12345690000001");
    EXPECT_EQ(reply[4], "null");
    // The second request brings no IV of its own here; its reply is decrypted with the IV of the
    // first, which the server has kept.
    EXPECT_EQ(DevelopmentPeer().DecryptValue(request.iv, reply[5]), "0");
    // One input dialog for both commands: the second works from what was entered in the first.
    EXPECT_EQ(host.ShownTemplates(), (std::vector<int>{194, 222, 224}));
}

// The card signs the account chosen in the input dialog, while the card it is confirmed with must
// be the one the request named.
TEST_P(TransferCommandStack, BankCardTransferV3FromItsSecondAccount) {
    UseBankCard();
    const std::string second = "0000987654321098";
    const TransferRequest request = Request("Transfer_V3", "0306", true);
    host.OnShow(202, [this](Window& w) {
        // Items count from 0, so 1 is the second account. The rest of the input is queued, to let
        // the dialog take in the new account before anything is typed.
        w.Choose(transfer_input::kFromAccountCombo, 1);
        w.After(0ms, [this](Window& chosen) {
            TypeAndConfirm(chosen, *input, AtBank812("0123456789012345"));
        });
    });
    const std::vector<std::string> armed = Split(send(request.Text()));
    ASSERT_GE(armed.size(), 2u) << Joined(armed);
    ASSERT_EQ(armed[1], "0");

    const std::string act = "Transfer_V3_ACT||" + request.Value(3) + "||王小明";
    // The same confirmation is sent twice. With the postal card in the reader it is refused with
    // 9940, and the pending transfer has to survive that, as the second sending succeeds without
    // new input.
    ASSERT_TRUE(card->Remove() && card->InsertProfile("postal"));
    EXPECT_EQ(send(act), "Transfer_V3_ACT||9940||") << "another card";
    ASSERT_EQ(host.MessageBoxes().size(), 1u);
    EXPECT_EQ(host.MessageBoxes()[0].request.text,
              u"登入所使用的卡片與現行卡片不符，請插入正確的卡片。");

    ASSERT_TRUE(card->Remove() && card->InsertProfile("bank"));
    PressConfirm(225);
    const std::vector<std::string> reply = Split(send(act));
    ASSERT_EQ(reply.size(), 6u) << Joined(reply);
    EXPECT_EQ(reply[1], "0");
    ExpectSealed(reply[2], "0123456789012345");
    const auto envelope = DevelopmentPeer().OpenEnvelope(reply[2]);
    ASSERT_TRUE(envelope.has_value());
    EXPECT_EQ(Element(envelope->text, "trns_out_account"), second);
    // Keeps the last write in the log. Cutting off "> " leaves pure hexadecimal, and the bytes are
    // taken as characters so that the account can be searched for as text.
    std::string signedRecord;
    for (const std::string& line : card->Log()) {
        if (line.rfind("> 00E2", 0) == 0) {
            const std::vector<std::uint8_t> bytes = HexBytes(line.substr(2));
            signedRecord.assign(bytes.begin(), bytes.end());
        }
    }
    EXPECT_THAT(signedRecord, HasSubstr(second));
    // The account named in the request identified the card but must not be the one signed.
    EXPECT_THAT(signedRecord, Not(HasSubstr("0000123456789012")));
    // The refusal shows a message box, not a template, so it leaves no entry here and the
    // confirmation appears once.
    EXPECT_EQ(host.ShownTemplates(), (std::vector<int>{202, 222, 225}));
}

TEST_P(TransferCommandStack, PublicDonation) {
    UsePostalCard();
    Type(199, Typed("12345678"));
    PressConfirm(193);
    const std::vector<std::string> reply = Split(send(Request("PublicDonation", "P014A1").Text()));
    // A donation's reply ends with the sealed message and has three pieces, against six for a
    // transfer.
    ASSERT_EQ(reply.size(), 3u) << Joined(reply);
    EXPECT_EQ(reply[1], "0");
    ExpectSealed(reply[2], "12345678");
}

TEST_P(TransferCommandStack, PostalAccountToAMobileNumber) {
    UsePostalCard();
    // Nothing but the amount and the verification code is typed; the mobile number expected below
    // does not come from the keypad.
    Type(221, Typed());
    PressConfirm(218);
    const std::vector<std::string> reply = Split(send(Request("TransferPhone", "P014AL").Text()));
    ASSERT_EQ(reply.size(), 4u) << Joined(reply);
    EXPECT_EQ(reply[1], "0");
    ExpectSealed(reply[2], "0912345678");
}

TEST_P(TransferCommandStack, BankCardToAMobileNumber) {
    UseBankCard();
    Type(220, Typed());
    PressConfirm(219);
    const std::vector<std::string> reply =
        Split(send(Request("TransferPhone", "YEBB21", true).Text()));
    // Message boxes are reported before the fatal size check, so that a refused transfer shows its
    // reason in the test output.
    for (const platform::ShownMessageBox& box : host.MessageBoxes()) {
        ADD_FAILURE() << box.request.text.ToUtf8();
    }
    ASSERT_EQ(reply.size(), 4u) << Joined(reply) << " after "
                                << ::testing::PrintToString(host.ShownTemplates());
    EXPECT_EQ(reply[1], "0");
    ExpectSealed(reply[2], "0912345678");
}

TEST_P(TransferCommandStack, FailureReplies) {
    UsePostalCard();
    TransferRequest other = Request("Transfer_V2", "P014A1");
    // An account the card does not hold. The request is refused before the input dialog, for which
    // no script has been registered yet.
    other.account = "0000076543210985";
    EXPECT_EQ(send(other.Text()), "Transfer_V2||9940||");
    ASSERT_EQ(host.MessageBoxes().size(), 1u);
    EXPECT_EQ(host.MessageBoxes()[0].request.text,
              u"登入所使用的卡片與現行卡片不符，請插入正確的卡片。");

    // Cancelling the input gives a code of its own, 8990, unlike the 9940 of the wrong card.
    host.OnShow(194, [](Window& w) { w.Click(IDCANCEL); });
    EXPECT_EQ(send(Request("Transfer_V2", "P014A1").Text()), "Transfer_V2||8990||");
    // Neither the refusal nor the cancelled input may have written to the card.
    EXPECT_TRUE(WriteOf(card->Log()).writes == 0);
}

TEST_P(TransferCommandStack, TheConfirmationsCountdown) {
    UsePostalCard();
    Type(194, Typed("12345690000001"));
    // Installed after the card is set up, so only the transfer runs on virtual time. The clock is
    // declared before the scope that uses it and thus outlives it.
    platform::VirtualClock clock;  // the 540 seconds pass at once
    platform::ScopedClock useClock{clock};
    // Template 214 has no script here, so nobody confirms and the countdown runs out, which is
    // answered with 9950.
    EXPECT_EQ(send(Request("Transfer_V2", "P014A1").Text()), "Transfer_V2||9950||");
    EXPECT_EQ(host.ShownTemplates(), (std::vector<int>{194, 222, 214}));
    // The dialog was reached but not confirmed, so the card must not have signed anything.
    EXPECT_EQ(WriteOf(card->Log()).writes, 0);
}

// Each test above runs over HTTPS and again over WebSocket, with a new fixture and so a new server
// and card each time.
INSTANTIATE_TEST_SUITE_P(Transports, TransferCommandStack, ::testing::Values(kHttps, kWebSocket),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
