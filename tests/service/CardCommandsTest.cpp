// The card-control commands through the dispatcher, on the in-process fake of PC/SC.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "cardsim/FinancialCard.h"
#include "commands/CommandHandlers.h"
#include "pcsc/Pcsc.h"
#include "protocol/CommandDispatcher.h"
#include "session/ATMUtility.h"
#include "support/DevelopmentPeer.h"
#include "support/FakeCardStack.h"
#include "support/FakePcsc.h"
#include "support/MessageBoxRecorder.h"
#include "window/HeadlessHost.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// The same reader twice: UTF-16 for the fake's own functions, narrow text for the requests. The
// two must stay equal and must name the reader that the card stack fills.
constexpr const char16_t* kReader = u"Fake Reader 0";
constexpr const char* kReaderName = "Fake Reader 0";
// The card's PIN: one no other value holds (the demo card's own, 123456, stands in its accounts),
// so a trace that held it would show.
constexpr const char* kPin = "907153";
// Six digits and ten F make the 16 hex digits of an 8-byte block: "907153FFFFFFFFFF".
const std::string kPinBlock = std::string(kPin) + "FFFFFFFFFF";

// Requests go in as text and the replies are compared as text, while the fake records the PC/SC
// calls behind them. The state lives for the whole test, so the connection, the cached PIN block
// and the last message text pass from one request to the next, and several tests depend on that.
class CardCommands : public ::testing::Test {
protected:
    CardCommands() {}

    std::string Dispatch(const std::string& request) { return DispatchCommand(state, request); }

    void Connect() {
        // A failed assertion in a helper leaves the helper and not the test, so the caller would
        // go on unconnected. The context must come first: connecting to the card needs it.
        ASSERT_EQ(Dispatch("ConnectReader"), "ConnectReader||0");
        ASSERT_EQ(Dispatch(std::string("ConnectCard||") + kReaderName), "ConnectCard||0");
    }

    static std::string Challenge() {
        // The clear text is fixed, so the test of the answer can work out the MAC it expects from
        // the first ten characters.
        return DevelopmentPeer().EncryptChallenge("0123456789ABCDEF");
    }

    FakeCardStack stack{PostalCardWithPin(kPin)};
    FakePcsc& fake = stack.fake;
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    // Captures from the start of the test, so the searches for a PIN also cover the connection and
    // the earlier requests.
    platform::DebugCapture trace;
    MessageBoxRecorder boxes;
    cardsim::FinancialCard& card = stack.card;
    // Kept in the fixture and declared before the state, so that a card swapped in by a test still
    // exists when the state closes its session with it.
    std::optional<cardsim::FinancialCard> otherCard;
    CATMUtility state;  // last: it closes its session through the fake
};

}  // namespace

TEST_F(CardCommands, ListReadersAnswersTheChallengeAndNamesTheReaders) {
    // With a second reader the reply also shows the order and the semicolon between names.
    fake.AddReader(u"Fake Reader 1");
    const std::string reply = Dispatch("ListReaders||" + Challenge());
    ASSERT_THAT(reply, StartsWith("ListReaders||0||"));
    // "ListReaders||0||" is 16 characters long, 11 for the name and 5 for the rest, so the answer
    // starts at 16 and runs to the next separator. The assertion above makes sure that this prefix
    // is there.
    const std::string answer = reply.substr(16, reply.find("||", 16) - 16);
    EXPECT_THAT(reply, testing::EndsWith("||Fake Reader 0;Fake Reader 1"));
    const auto opened = DevelopmentPeer().DecryptChunks(answer);
    ASSERT_TRUE(opened.has_value());
    // The opened answer has 73 characters, of which the first 29, the MAC over the challenge, are
    // compared.
    EXPECT_EQ(opened->size(), 73u);
    EXPECT_EQ(opened->substr(0, 29), DevelopmentPeer().ExpectedChallengeMac("0123456789"));
}

TEST_F(CardCommands, ABadChallengeIsRefusedAndItsTextSticks) {
    EXPECT_EQ(Dispatch("ListReaders||bm90IGEgY2hhbGxlbmdl"),
              "ListReaders||9810||Decrypt challenge data failed");
    EXPECT_TRUE(fake.CallKinds().empty()) << "the readers are not listed";
    // This command fails with a text of its own nowhere set, so the reply repeats the text of the
    // refused challenge. The message text is part of the state and outlives the request that wrote
    // it.
    EXPECT_THAT(
        Dispatch("CheckCardInsert||No Such Reader"),
        testing::MatchesRegex("CheckCardInsert\\|\\|-[0-9]+\\|\\|Decrypt challenge data failed"));
    // The refusal does not block the session: a good challenge is answered as usual afterwards.
    EXPECT_THAT(Dispatch("ListReaders||" + Challenge()), StartsWith("ListReaders||0||"));
}

TEST_F(CardCommands, ConnectReadAndDisconnect) {
    Connect();
    EXPECT_EQ(Dispatch("IssuerId"), "IssuerId||0||70000010");
    EXPECT_EQ(Dispatch("IssuerAccount"), "IssuerAccount||0||0000012345678908");
    // The count comes first, then the accounts with a semicolon between them.
    EXPECT_EQ(Dispatch("CardAccounts"), "CardAccounts||0||2||0000012345678908;0000000012345678");
    // The reads also store what they return. Later commands take these values from the state and
    // not from the reply.
    EXPECT_EQ(state.Form.IssuerId, "70000010");
    EXPECT_EQ(state.Form.IssuerAccount, "0000012345678908");
    EXPECT_EQ(state.PrimaryAccount, "0000012345678908");
    // Starts at a value that is neither of the two answers, 0 for a card present and 1 for none,
    // so the check below shows that the call wrote it.
    int cardState = -1;
    EXPECT_EQ(commands::CheckCardInsert(state, "", cardState), 0)
        << "an empty name asks the stored reader";
    EXPECT_EQ(cardState, 0);
    // The card is let go before the context it was opened in. Both counts must then be back at
    // zero.
    EXPECT_EQ(Dispatch("DisConnectCard||1"), "DisConnectCard||0");
    EXPECT_EQ(Dispatch("DisConnectReader"), "DisConnectReader||0");
    EXPECT_EQ(fake.OpenContexts(), 0u);
    EXPECT_EQ(fake.OpenCards(), 0u);
}

TEST_F(CardCommands, NoCardAnswersThePcscErrorAsANegativeNumber) {
    fake.RemoveCard(kReader);
    ASSERT_EQ(Dispatch("ConnectReader"), "ConnectReader||0");
    // The PC/SC code for no smart card, 0x8010000C, read as a signed 32-bit number.
    EXPECT_EQ(Dispatch(std::string("ConnectCard||") + kReaderName), "ConnectCard||-2146435060||");
    // An empty reader is an answer here and not an error: the result is 0 and the value 1 says
    // that there is no card.
    EXPECT_EQ(Dispatch(std::string("CheckCardInsert||") + kReaderName), "CheckCardInsert||0||1");
}

TEST_F(CardCommands, VerifyPinRightWrongAndCleared) {
    Connect();
    EXPECT_EQ(Dispatch("VerifyPIN||" + kPinBlock), "VerifyPIN||0");
    EXPECT_EQ(state.CachedPinBlock, kPinBlock);
    // The card's status word 0x6608 in decimal.
    EXPECT_EQ(Dispatch("VerifyPIN||654321FFFFFFFFFF"), "VerifyPIN||26120||");
    // The block cached by the successful check is dropped as soon as a later check fails, so a
    // stale PIN cannot be taken for a verified one.
    EXPECT_TRUE(state.CachedPinBlock.empty());
    EXPECT_EQ(fake.OpenCards(), 0u) << "a failed check leaves the card disconnected";
    EXPECT_STREQ(state.MessageText.data(), "Verify PIN failed, return code is [26120]");

    // The failure above left the card disconnected, yet this check passes without a new
    // ConnectCard: the command reconnects by itself.
    EXPECT_EQ(Dispatch("VerifyPIN||" + kPinBlock), "VerifyPIN||0");
    state.Form.PIN = "stale";
    // The word null in place of a block empties both the cached block and the form's PIN, and
    // answers 0 for it.
    EXPECT_EQ(Dispatch("VerifyPIN||null"), "VerifyPIN||0");
    EXPECT_TRUE(state.CachedPinBlock.empty());
    EXPECT_TRUE(state.Form.PIN.empty());
    // The search is for the six digits and not for the padded block, so the PIN would be found in
    // either form.
    EXPECT_THAT(trace.Text(), Not(HasSubstr(kPin)));
    EXPECT_THAT(trace.Text(), Not(HasSubstr("654321")));
}

// Zero means that the PIN was right, so a check that could not be made needs some other number: a
// negative PC/SC code when there is no context, -1 when the text is not hex.
TEST_F(CardCommands, AFailedPinCheckIsNeverZero) {
    // No context: the reconnect fails before the card answers.
    EXPECT_THAT(Dispatch("VerifyPIN||" + kPinBlock), StartsWith("VerifyPIN||-"));
    Connect();
    EXPECT_EQ(Dispatch("VerifyPIN||12X456FFFFFFFFFF"), "VerifyPIN||-1||");
    EXPECT_TRUE(state.CachedPinBlock.empty());
}

TEST_F(CardCommands, ChangePinThenVerifyTheNewOne) {
    Connect();
    // The change request carries the new PIN alone. This check comes first and leaves the current
    // one in CachedPinBlock.
    ASSERT_EQ(Dispatch("VerifyPIN||" + kPinBlock), "VerifyPIN||0");
    EXPECT_EQ(Dispatch("ChangePassword||246802FFFFFFFFFF"), "ChangePassword||0");
    // The cache follows the card: after the change it holds the new block, so later commands do
    // not present the old PIN.
    EXPECT_EQ(state.CachedPinBlock, "246802FFFFFFFFFF");
    EXPECT_EQ(Dispatch("VerifyPIN||246802FFFFFFFFFF"), "VerifyPIN||0");
    // The old PIN is now refused, which shows that the card itself has changed and not just the
    // cache.
    EXPECT_EQ(Dispatch("VerifyPIN||" + kPinBlock), "VerifyPIN||26120||");

    // Emptied here so that any command sent for the next request would show.
    fake.ClearCalls();
    EXPECT_EQ(Dispatch("ChangePassword||24G802FFFFFFFFFF"), "ChangePassword||-1||");
    EXPECT_TRUE(fake.Commands().empty()) << "nothing is sent for a PIN text that is not hex";
    EXPECT_STREQ(state.MessageText.data(), "Change PIN failed, return code is [-1]");
    EXPECT_THAT(trace.Text(), Not(HasSubstr("246802")));
}

// Success needs both bytes of a status word, and a read needs a whole record as well. A lone 0x90,
// an empty answer or a bare 90 00 to a read must therefore not count as success.
TEST_F(CardCommands, AnAnswerWithoutAUsableStatusWordOrRecordIs8900WithNoValue) {
    struct Case {
        const char* request;
        std::vector<std::pair<cardsim::Bytes, cardsim::Bytes>> answers;  // prefix, answer
        const char* reply;
    };
    const cardsim::Bytes read{0x00, 0xB2};
    const cardsim::Bytes bare{0x90, 0x00};
    // The same bare 90 00 for eight reads in a row, so that none of them gives CardAccounts a
    // record to use.
    std::vector<std::pair<cardsim::Bytes, cardsim::Bytes>> allShort(8, {read, bare});
    // In the two longer answers the second byte is 0x10, which is 16, but just two bytes stand
    // between it and the closing 90 00.
    const Case cases[] = {
        {"VerifyPIN||123456FFFFFFFFFF", {{{0x00, 0x20}, {0x90}}}, "VerifyPIN||8900||"},
        {"VerifyPIN||123456FFFFFFFFFF", {{{0x00, 0x20}, {}}}, "VerifyPIN||8900||"},
        {"ChangePassword||246802FFFFFFFFFF", {{{0x00, 0xD2}, {0x63}}}, "ChangePassword||8900||"},
        {"IssuerId", {{read, bare}}, "IssuerId||8900||"},
        {"IssuerId", {{read, {0x01, 0x10, 0x37, 0x30, 0x90, 0x00}}}, "IssuerId||8900||"},
        {"IssuerAccount", {{read, {0x03, 0x10, 0x30, 0x30, 0x90, 0x00}}}, "IssuerAccount||8900||"},
        {"IssuerAccount", {{read, {0x6A}}}, "IssuerAccount||8900||"},
        {"CardAccounts", allShort, "CardAccounts||8900||"},
    };
    Connect();
    // Real values are read first, so the checks after the loop can show that the failed reads did
    // not overwrite them.
    ASSERT_EQ(Dispatch("IssuerAccount"), "IssuerAccount||0||0000012345678908");
    ASSERT_EQ(Dispatch("IssuerId"), "IssuerId||0||70000010");
    for (const Case& c : cases) {
        // A failed PIN check leaves the card disconnected, so each case connects again. The
        // answers are queued after that, so that connecting cannot use them up.
        ASSERT_EQ(Dispatch(std::string("ConnectCard||") + kReaderName), "ConnectCard||0");
        for (const auto& [prefix, answer] : c.answers) {
            fake.AnswerNext(prefix, answer);
        }
        EXPECT_EQ(Dispatch(c.request), c.reply) << c.request;
    }
    EXPECT_EQ(state.PrimaryAccount, "0000012345678908") << "no empty account stored";
    EXPECT_EQ(state.Form.IssuerId, "70000010");
    EXPECT_TRUE(state.CachedPinBlock.empty()) << "a PIN check that never happened did not pass";
}

TEST_F(CardCommands, AnExceptionInAHandlerIsTracedAndAnswers99) {
    Connect();
    // Runs inside the next exchange with the card, so the exception starts deep in the handler and
    // must be caught by the dispatcher.
    fake.BeforeNext(FakePcsc::Call::Transmit, [] { throw std::runtime_error("driver gone"); });
    // The exception becomes result 99 with no text for the caller; what it said goes to the trace
    // alone.
    EXPECT_EQ(Dispatch("IssuerAccount"), "IssuerAccount||99||");
    EXPECT_THAT(trace.Text(), HasSubstr("Exception in IssuerAccount: driver gone\n"));
}

TEST_F(CardCommands, IssuerReadsReportTheStatusWordAndKeepNoStaleValue) {
    Connect();
    ASSERT_EQ(Dispatch("IssuerAccount"), "IssuerAccount||0||0000012345678908");
    fake.AnswerNext({0x00, 0xB2}, {0x6A, 0x83});  // the account record refused
    // 0x6A83 in decimal. The account read a moment ago is not given out again in its place.
    EXPECT_EQ(Dispatch("IssuerAccount"), "IssuerAccount||27267||");
    // Here the exchange fails before the card answers, so the result is the PC/SC code and not a
    // status word.
    fake.FailTransmit({0x00, 0xA4}, platform::pcsc::kRemovedCard);
    EXPECT_EQ(Dispatch("IssuerId"),
              "IssuerId||" + std::to_string(platform::pcsc::kRemovedCard) + "||");
    EXPECT_TRUE(state.Form.IssuerId.empty()) << "the form is left untouched";
}

TEST_F(CardCommands, DisconnectWithoutAConnectionOnlyTraces) {
    // With no card connected the command answers 0 and makes no PC/SC call.
    EXPECT_EQ(Dispatch("DisConnectCard||7"), "DisConnectCard||0");
    EXPECT_TRUE(fake.CallKinds().empty());
    Connect();
    fake.ClearCalls();
    EXPECT_EQ(Dispatch("DisConnectCard||7"), "DisConnectCard||0");
    ASSERT_EQ(fake.Calls().size(), 1u);
    // 7 is none of the four PC/SC dispositions, 0 to 3, and reaches the driver as eject. The
    // single call recorded also shows that the context is left open.
    EXPECT_EQ(fake.Calls()[0].mode, platform::pcsc::kEjectCard);
}

TEST_F(CardCommands, CardAccountsCheckedWarnsWhenThereAreNone) {
    cardsim::CardProfile empty = cardsim::PostalCard();
    // Eight records of sixteen zeros: the card can be read, but a record of zeros does not count
    // as an account.
    empty.accounts.assign(8, std::string(16, '0'));
    otherCard.emplace(empty);
    // The swap comes before Connect, so the session is opened with the empty card from the start.
    fake.RemoveCard(kReader);
    fake.InsertCard(kReader, *otherCard);
    Connect();
    TextList accounts;
    // The caption goes in as Big5 bytes and must come out in the box as the Unicode text compared
    // below.
    EXPECT_EQ(commands::CardAccountsChecked(state, "\xC2\xE0\xB1\x62\xA5\xE6\xA9\xF6", accounts),
              8800);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, u"卡片中無任何帳號資料!。");
    EXPECT_EQ(boxes.shown[0].caption, u"轉帳交易");
    EXPECT_EQ(boxes.shown[0].type, MB_OK | MB_ICONWARNING);
    // The plain command takes the same card as a success with a count of 0 and no list. The 8800
    // and the box belong to the checked form.
    EXPECT_EQ(Dispatch("CardAccounts"), "CardAccounts||0||0");
}

TEST_F(CardCommands, ReaderNamesLongerThanTheBufferAreRefused) {
    // A name of 128 characters is turned away with the PC/SC code for an unknown reader before any
    // call is made.
    EXPECT_EQ(Dispatch("CheckCardInsert||" + std::string(128, 'R')),
              "CheckCardInsert||" + std::to_string(platform::pcsc::kUnknownReader) + "||");
    EXPECT_TRUE(fake.CallKinds().empty());
}

TEST_F(CardCommands, CheckCardInOutResetsTheSessionAndWaitsForTheCard) {
    // This command shows a prompt, so it needs a host. The polling runs on the fixture's virtual
    // clock and takes no real time.
    platform::HeadlessHost host;
    Connect();
    // The customer never moves the card: the prompt gives up after its 600 polls.
    EXPECT_EQ(Dispatch(std::string("CheckCardInOut||") + kReaderName), "CheckCardInOut||-1||");
    EXPECT_EQ(host.ShownTemplates(), std::vector<int>{191});
    // With the card gone the command fails when it connects again, which it does before the
    // prompt. The code is the one for no smart card.
    fake.RemoveCard(kReader);
    EXPECT_EQ(Dispatch(std::string("CheckCardInOut||") + kReaderName),
              "CheckCardInOut||-2146435060||")
        << "no card to reconnect to: the prompt is not shown";
    EXPECT_EQ(host.ShownTemplates().size(), 1u);
}
