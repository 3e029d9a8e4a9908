/*
 * Covers the session with a reader, from context and connection through PIN commands to teardown,
 * on a fake PC/SC layer and a simulated card. A connection is made in fixed steps: context,
 * exclusive connect, status, then the select of the application; a failure ends the sequence or
 * triggers one retry. Tests compare the platform calls, the bytes sent and the trace text, so the
 * order of steps is part of what they fix. Return values report the exchange, while the card's
 * verdict on a PIN is in the status word. The session keeps its reader name and card handle after
 * a disconnect, and later calls depend on both.
 */
#include "reader/IfdReader.h"

#include <gtest/gtest.h>

#include "reader/CardPinBlock.h"
#include "reader/FiscCard.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"
#include "support/FakeReaderTest.h"

namespace {

namespace pcsc = platform::pcsc;
using Call = FakePcsc::Call;
using Kind = cardsim::CardEvent::Kind;

// SCARD_E_NO_SMARTCARD, 0x8010000C, as a signed 32-bit number.
constexpr std::int32_t kNoSmartCard = -2146435060;

std::vector<Kind> EventKinds(const cardsim::FinancialCard& card) {
    std::vector<Kind> kinds;
    for (const cardsim::CardEvent& event : card.Events()) {
        kinds.push_back(event.kind);
    }
    return kinds;
}

// Starts without a connection, so that tests can watch the first one being made; those that need a
// session call Connect themselves.
class ReaderLayer : public FakeReaderTest {};

// The first 16 characters must be hexadecimal in either case, and missing ones are filled with F,
// so even an empty text packs. Characters 17 to 36 are ignored, but a text of 37 is refused
// whatever it holds. A refusal leaves the block all zero.
TEST(CardPinBlock, PacksTheFirstSixteenDigitsOverF) {
    struct Case {
        std::string pin;
        bool packed;
        const char* block;
    };
    const Case cases[] = {
        {"1234", true, "1234FFFFFFFFFFFF"},
        {"123456789012", true, "123456789012FFFF"},
        {"0123456789ABCDEF", true, "0123456789ABCDEF"},
        {"abcdef", true, "ABCDEFFFFFFFFFFF"},
        {"12345678901234567890", true, "1234567890123456"},
        {"1234567890123456Z", true, "1234567890123456"},
        {"", true, "FFFFFFFFFFFFFFFF"},
        {"12G4", false, "0000000000000000"},
        {"null", false, "0000000000000000"},
        {"1234 ", false, "0000000000000000"},
        {"1234567890123456" + std::string(20, 'Z'), true, "1234567890123456"},  // 36 characters
        {"1234567890123456" + std::string(21, 'Z'), false, "0000000000000000"},
        {std::string(100000, 'A'), false, "0000000000000000"},
    };
    for (const Case& c : cases) {
        // Keeps a failure message short for the PIN of 100,000 characters.
        const std::string name = c.pin.substr(0, 40);
        CardPinBlock block;
        EXPECT_EQ(block.Pack(c.pin), c.packed) << name;
        EXPECT_EQ(HexOf(block.Bytes()), c.block) << name;
    }
}

TEST_F(ReaderLayer, ConnectCardEstablishesConnectsReadsStatusAndSelects) {
    EXPECT_EQ(IFD_ConnectCard(ifd, kReaderName), 0);
    EXPECT_EQ(trace.Text(), "Call IFD_ConnectCard\nCall IFD_ConnectReader\n");
    EXPECT_EQ(fake.CallKinds(), (std::vector<Call>{Call::EstablishContext, Call::Connect,
                                                   Call::Status, Call::Transmit}));
    EXPECT_EQ(fake.Calls()[1].mode, pcsc::kShareExclusive);
    EXPECT_EQ(Sent(), std::vector<std::string>{"00A4040008A00000017295000100"});
    EXPECT_NE(ifd.context, 0);
    EXPECT_NE(ifd.card, 0);
    EXPECT_EQ(ifd.readerName, kReader);
    EXPECT_EQ(ifd.activeProtocol, pcsc::kProtocolT1);
    EXPECT_EQ(ifd.readerState, FakePcsc::kCardStatus);
    ASSERT_EQ(ifd.atrLength, 6u);
    EXPECT_EQ(HexOf(std::span(ifd.atr).first(6)), "3B8180018080");
    EXPECT_EQ(ifd.recvLength, 2u);

    // A later call without a name keeps the reader; with the context there, none is made.
    Forget();
    IFD_DisConnectCard(ifd);
    EXPECT_EQ(IFD_ConnectCard(ifd), 0);
    // Call 0 is the disconnect and call 1 already the connect, so the context was reused.
    EXPECT_EQ(fake.Calls()[1].call, Call::Connect);
}

TEST_F(ReaderLayer, ConnectCardWithoutAnyNameIsRefusedByThePlatform) {
    EXPECT_EQ(IFD_ConnectCard(ifd), pcsc::kUnknownReader);
    EXPECT_EQ(ifd.lastResult, pcsc::kUnknownReader);
    EXPECT_EQ(fake.CallKinds(),
              (std::vector<Call>{Call::EstablishContext, Call::Connect, Call::Connect}));
}

// An ordinary failure gets one more try at once, on the same context and without a trace line of
// its own. If that fails too, its error is the result.
TEST_F(ReaderLayer, ConnectCardRetriesOnceOnTheSameContextAfterAFailure) {
    fake.FailNext(Call::Connect, pcsc::kNotReady);
    EXPECT_EQ(IFD_ConnectCard(ifd, kReaderName), 0);
    EXPECT_EQ(fake.CallKinds(), (std::vector<Call>{Call::EstablishContext, Call::Connect,
                                                   Call::Connect, Call::Status, Call::Transmit}));
    EXPECT_EQ(trace.Text(), "Call IFD_ConnectCard\nCall IFD_ConnectReader\n");
}

TEST_F(ReaderLayer, ConnectCardReturnsTheSecondFailure) {
    fake.RemoveCard(kReader);
    EXPECT_EQ(IFD_ConnectCard(ifd, kReaderName), kNoSmartCard);
    EXPECT_EQ(ifd.lastResult, kNoSmartCard);
    EXPECT_EQ(fake.CallKinds(),
              (std::vector<Call>{Call::EstablishContext, Call::Connect, Call::Connect}));
}

// A sharing violation is handled differently from other failures: card and context are closed, a
// new context is made and the connect is tried once more. That succeeds here because the obstacle
// was the session's own connection, which the closing removes.
TEST_F(ReaderLayer, SharingViolationClosesAndRetriesWithANewContext) {
    Connect();
    const platform::PcscContext first = ifd.context;
    // The session's own exclusive connection stands in the way of connecting again.
    EXPECT_EQ(IFD_ConnectCard(ifd, kReaderName), 0);
    EXPECT_EQ(trace.Text(),
              "Call IFD_ConnectCard\n"
              "Call SCardConnect return SCARD_E_SHARING_VIOLATION\n"
              "Call IFD_DisConnectCard\nCall IFD_DisConnectReader\nCall IFD_ConnectReader\n");
    EXPECT_EQ(fake.CallKinds(), (std::vector<Call>{Call::Connect, Call::Disconnect,
                                                   Call::ReleaseContext, Call::EstablishContext,
                                                   Call::Connect, Call::Status, Call::Transmit}));
    EXPECT_EQ(fake.Calls()[1].mode, pcsc::kResetCard);
    EXPECT_NE(ifd.context, first);
    EXPECT_EQ(fake.OpenContexts(), 1u);
    EXPECT_EQ(fake.OpenCards(), 1u);
}

// The same recovery cannot help against a foreign connection. This session holds no card, so only
// its context is released before the second try.
TEST_F(ReaderLayer, CardHeldByAnotherProgramEndsWithTheSharingViolation) {
    IfdContext other;
    ASSERT_EQ(IFD_ConnectCard(other, kReaderName), 0);
    Forget();
    EXPECT_EQ(IFD_ConnectCard(ifd, kReaderName), pcsc::kSharingViolation);
    EXPECT_EQ(pcsc::kSharingViolation, -2146435061);
    EXPECT_EQ(fake.CallKinds(),
              (std::vector<Call>{Call::EstablishContext, Call::Connect, Call::ReleaseContext,
                                 Call::EstablishContext, Call::Connect}));
}

TEST_F(ReaderLayer, FailedStatusEndsConnectCardBeforeTheSelect) {
    fake.FailNext(Call::Status, pcsc::kRemovedCard);
    EXPECT_EQ(IFD_ConnectCard(ifd, kReaderName), pcsc::kRemovedCard);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(ifd.atrLength, 0u);
}

// The function's own code covers both a silent card and a failed transmit; lastResult tells them
// apart, being 0 in the first case and the platform's error in the second.
TEST_F(ReaderLayer, SelectWithoutAnAnswerIs7900) {
    fake.AnswerNext(HexBytes("00A404"), {});
    EXPECT_EQ(IFD_ConnectCard(ifd, kReaderName), rc::kSelectApplicationFailed);
    EXPECT_EQ(ifd.lastResult, 0);

    fake.FailNext(Call::Transmit, pcsc::kNotReady);
    EXPECT_EQ(IFD_SelectAID(ifd), rc::kSelectApplicationFailed);
    EXPECT_EQ(ifd.lastResult, pcsc::kNotReady);

    // Whatever the card answers is taken: the status word is not examined.
    fake.AnswerNext(HexBytes("00A404"), HexBytes("6A"));
    EXPECT_EQ(IFD_SelectAID(ifd), 0);
}

// Room for 4 bytes against an answer of 5: nothing is copied, not even a part, and the length is
// set to 0. The room must include the two bytes of the status word.
TEST_F(ReaderLayer, TransmitNeverReceivesMoreThanTheCallerHasRoomFor) {
    Connect();
    fake.AnswerNext({}, HexBytes("0102039000"));
    std::array<std::uint8_t, 4> small{};
    std::size_t length = 99;
    EXPECT_EQ(IFD_Transmit(ifd, HexBytes("00B2030400"), small, length), pcsc::kInsufficientBuffer);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(small, (std::array<std::uint8_t, 4>{}));

    std::array<std::uint8_t, 5> exact{};
    fake.AnswerNext({}, HexBytes("0102039000"));
    EXPECT_EQ(IFD_Transmit(ifd, HexBytes("00B2030400"), exact, length), 0);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(HexOf(exact), "0102039000");
    EXPECT_EQ(ifd.recvLength, 5u);
}

// The card is reset, connected and selected again before the PIN goes out, so each check starts
// from a fresh card state. The 300 ms pass on the test's clock and cost no real time. After 9000
// the connection stays open for a PIN change to follow.
TEST_F(ReaderLayer, VerifyPinReconnectsAfterAResetAndPauses) {
    Connect();
    std::uint32_t sw = 0;
    EXPECT_EQ(IFD_VerifyPIN(ifd, "123456", sw), 0);
    EXPECT_EQ(sw, 0x9000u);
    EXPECT_EQ(ifd.lastSW, 0x9000u);
    EXPECT_EQ(clock.Sleeps(), std::vector<platform::Milliseconds>{platform::Milliseconds(300)});
    EXPECT_EQ(Sent(), (std::vector<std::string>{"00A4040008A00000017295000100",
                                                "0020001008123456FFFFFFFFFF"}));
    EXPECT_EQ(EventKinds(card), (std::vector<Kind>{Kind::Reset, Kind::Command, Kind::Command}));
    EXPECT_EQ(trace.Text(), "Call IFD_DisConnectCard\nCall IFD_ConnectCard\n");
    EXPECT_EQ(fake.OpenCards(), 1u) << "the card stays connected after 9000";
}

// A wrong PIN is still a completed exchange and returns 0; the caller must read the status word.
// The card is disconnected afterwards, yet the next call works because it reconnects by itself.
// The resets do not restore the tries: after the third wrong PIN even the right one gets 6620.
TEST_F(ReaderLayer, WrongPinLeavesTheCardDisconnectedAndCountsDown) {
    Connect();
    std::uint32_t sw = 0;
    EXPECT_EQ(IFD_VerifyPIN(ifd, "000000", sw), 0);
    EXPECT_EQ(sw, 0x6608u);
    EXPECT_EQ(ifd.lastSW, 0x6608u);
    EXPECT_EQ(fake.OpenCards(), 0u);
    EXPECT_EQ(trace.Text(),
              "Call IFD_DisConnectCard\nCall IFD_ConnectCard\nCall IFD_DisConnectCard\n");

    EXPECT_EQ(IFD_VerifyPIN(ifd, "000000", sw), 0);
    EXPECT_EQ(sw, 0x6608u);
    EXPECT_EQ(IFD_VerifyPIN(ifd, "000000", sw), 0);
    EXPECT_EQ(sw, 0x6620u) << "the third wrong PIN blocks the card";
    EXPECT_EQ(IFD_VerifyPIN(ifd, "123456", sw), 0);
    EXPECT_EQ(sw, 0x6620u);
}

// Not hexadecimal in its first 16 characters, or longer than a PIN text may be.
const std::string kRefusedPins[] = {"12G4", std::string(37, '1'), std::string(100000, 'A')};

// The reconnect comes before the refusal, so a select is on record, but no PIN command follows.
// The status word keeps the caller's value and the card ends up disconnected, hence the new
// Connect in each round.
TEST_F(ReaderLayer, PinThatIsNotHexadecimalSendsNothing) {
    for (const std::string& pin : kRefusedPins) {
        Connect();
        std::uint32_t sw = 0x1234;
        EXPECT_EQ(IFD_VerifyPIN(ifd, pin, sw), -1) << pin.size();
        EXPECT_EQ(ifd.lastResult, -1);
        EXPECT_EQ(sw, 0x1234u);
        EXPECT_EQ(Sent(), std::vector<std::string>{"00A4040008A00000017295000100"});
        EXPECT_EQ(fake.OpenCards(), 0u);
        EXPECT_EQ(trace.Text(),
                  "Call IFD_DisConnectCard\nCall IFD_ConnectCard\nCall IFD_DisConnectCard\n");
    }
}

// The failed reconnect does not end the call: the PIN exchange is still tried on the dead handle,
// and its error is returned. The status word becomes 0, unlike the refused PIN above, which leaves
// it alone.
TEST_F(ReaderLayer, VerifyPinReportsTheReaderErrorWhenTheReaderVanishes) {
    Connect();
    // The reader goes away while the session reconnects.
    fake.BeforeNext(Call::Connect, [&] { fake.RemoveReader(kReader); });
    std::uint32_t sw = 0x1234;
    const std::int32_t result = IFD_VerifyPIN(ifd, "123456", sw);
    EXPECT_EQ(result, pcsc::kInvalidHandle);
    EXPECT_LT(result, 0);
    EXPECT_EQ(sw, 0u) << "no answer, no status word";

    // Without any context the same: the error of the exchange, never 0.
    IfdContext fresh;
    EXPECT_NE(IFD_VerifyPIN(fresh, "123456", sw), 0);
}

TEST_F(ReaderLayer, ChangePinWritesThePinRecordOnTheConnectionAsItIs) {
    Connect();
    std::uint32_t sw = 0;
    ASSERT_EQ(IFD_VerifyPIN(ifd, "123456", sw), 0);
    Forget();
    EXPECT_EQ(IFD_ChangePIN(ifd, "654321", sw), 0);
    EXPECT_EQ(sw, 0x9000u);
    EXPECT_EQ(ifd.lastSW, 0x9000u);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"00A402000200C2", "00D2010408654321FFFFFFFFFF"}));
    // Forget does not clear the recorded pauses; the one counted here belongs to the earlier
    // IFD_VerifyPIN.
    EXPECT_TRUE(clock.Sleeps().size() == 1) << "no pause of its own";
    EXPECT_TRUE(trace.Text().empty());

    // The simulated card confirms the change: the new PIN passes and the old one is now wrong.
    EXPECT_EQ(IFD_VerifyPIN(ifd, "654321", sw), 0);
    EXPECT_EQ(sw, 0x9000u);
    EXPECT_EQ(IFD_VerifyPIN(ifd, "123456", sw), 0);
    EXPECT_EQ(sw, 0x6608u);
}

// Here the text is checked before the select, so nothing is sent. One Connect serves all rounds.
TEST_F(ReaderLayer, ChangePinRefusesATextThatIsNotHexadecimal) {
    Connect();
    for (const std::string& pin : kRefusedPins) {
        std::uint32_t sw = 0;
        EXPECT_EQ(IFD_ChangePIN(ifd, pin, sw), -1) << pin.size();
        EXPECT_EQ(ifd.lastResult, -1);
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(ReaderLayer, ChangePinWithoutAConnectionReportsTheSelectError) {
    std::uint32_t sw = 0x1234;
    EXPECT_EQ(IFD_ChangePIN(ifd, "654321", sw), pcsc::kInvalidHandle);
    EXPECT_EQ(ifd.lastResult, pcsc::kInvalidHandle);
    EXPECT_EQ(sw, 0u);
    EXPECT_EQ(Sent(), std::vector<std::string>{"00A402000200C2"}) << "no write after the select";
}

// 0 is a card present, 1 an empty reader and 2 any other state tried here. A context is enough, no
// card connection is needed. An empty name means the reader stored last, and on an error the state
// is left alone.
TEST_F(ReaderLayer, CheckCardInsertTellsPresentEmptyAndOther) {
    fake.AddReader(u"Empty Reader");
    fake.AddReader(u"Mute Reader");
    fake.SetEventState(u"Mute Reader", pcsc::kStateMute | pcsc::kStateUnavailable);
    ASSERT_EQ(IFD_ConnectReader(ifd), 0);
    const std::pair<const char*, int> cases[] = {
        {kReaderName, 0}, {"Empty Reader", 1}, {"Mute Reader", 2}};
    for (const auto& [reader, expected] : cases) {
        int state = -1;
        EXPECT_EQ(IFD_CheckCardInsert(ifd, reader, state), 0) << reader;
        EXPECT_EQ(state, expected) << reader;
    }
    EXPECT_EQ(ifd.readerName, u"Mute Reader") << "the name given is kept";
    int state = -1;
    EXPECT_EQ(IFD_CheckCardInsert(ifd, "", state), 0);
    EXPECT_EQ(state, 2);

    fake.FailNext(Call::GetStatusChange, pcsc::kNoService);
    state = 7;
    EXPECT_EQ(IFD_CheckCardInsert(ifd, kReaderName, state), pcsc::kNoService);
    EXPECT_EQ(state, 7);
}

// Names are appended after those already in the vector. The function works without a context in
// the session and leaves neither a context nor a list of the platform open.
TEST_F(ReaderLayer, ListReadersAppendsCodePage950NamesThroughAnyContext) {
    fake.AddReader(u"讀卡機 2");
    std::vector<std::string> readers{"earlier"};
    EXPECT_EQ(IFD_ListReaders(ifd, readers), 0) << "no context is needed";
    EXPECT_EQ(readers, (std::vector<std::string>{"earlier", kReaderName,
                                                 CStringToBig5(CString(u"讀卡機 2"))}));
    EXPECT_EQ(trace.Text(), "Call IFD_ListReaders\n");
    EXPECT_EQ(fake.OpenLists(), 0u);
    EXPECT_EQ(fake.OpenContexts(), 0u);

    fake.RemoveReader(kReader);
    fake.RemoveReader(u"讀卡機 2");
    readers.clear();
    EXPECT_EQ(IFD_ListReaders(ifd, readers), pcsc::kNoReadersAvailable);
    EXPECT_TRUE(readers.empty());
}

TEST_F(ReaderLayer, FailedFreeOfTheListIsReportedWithTheNamesKept) {
    fake.FailNext(Call::FreeMemory, pcsc::kInvalidHandle);
    std::vector<std::string> readers;
    // The failed free is also printed, so standard output is captured around this one call.
    testing::internal::CaptureStdout();
    const std::int32_t result = IFD_ListReaders(ifd, readers);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed SCardFreeMemory\n");
    EXPECT_EQ(result, pcsc::kInvalidHandle);
    EXPECT_EQ(readers, std::vector<std::string>{kReaderName});
}

// The answer is 1 or 0 and not a result code: a failed listing looks the same as a missing reader.
TEST_F(ReaderLayer, IsReaderPresentLooksForTheStoredReader) {
    EXPECT_EQ(IFD_IsReaderPresent(ifd), 0) << "no reader named yet";
    Connect();
    EXPECT_EQ(IFD_IsReaderPresent(ifd), 1);
    fake.FailNext(Call::ListReaders, pcsc::kNoService);
    EXPECT_EQ(IFD_IsReaderPresent(ifd), 0);
    fake.RemoveReader(kReader);
    EXPECT_EQ(IFD_IsReaderPresent(ifd), 0);
}

TEST_F(ReaderLayer, ResetConnectionClosesAndConnectsAnew) {
    Connect();
    EXPECT_EQ(IFD_ResetConnection(ifd), 0);
    EXPECT_EQ(trace.Text(),
              "Call IFD_DisConnectCard\nCall IFD_DisConnectReader\nCall IFD_ConnectReader\n"
              "Call IFD_ConnectCard\n");
    EXPECT_EQ(fake.CallKinds(),
              (std::vector<Call>{Call::Disconnect, Call::ReleaseContext, Call::EstablishContext,
                                 Call::Connect, Call::Status, Call::Transmit}));

    // The old context is released before the new one is requested, so a failure here leaves the
    // session without any.
    fake.FailNext(Call::EstablishContext, pcsc::kNoService);
    EXPECT_EQ(IFD_ResetConnection(ifd), pcsc::kNoService);
    EXPECT_EQ(ifd.context, 0);
}

// 0 cuts the power, 1 resets, and other values, negative ones too, leave the card as it is. The
// application is selected again in each case, even when the card was left alone.
TEST_F(ReaderLayer, ReConnectCardTakesTheModeAsTheInitialisation) {
    Connect();
    const std::pair<int, std::uint32_t> cases[] = {{0, pcsc::kUnpowerCard},
                                                   {1, pcsc::kResetCard},
                                                   {2, pcsc::kLeaveCard},
                                                   {-3, pcsc::kLeaveCard}};
    for (const auto& [mode, initialization] : cases) {
        Forget();
        EXPECT_EQ(IFD_ReConnectCard(ifd, mode, nullptr), 0) << mode;
        EXPECT_EQ(fake.CallKinds(),
                  (std::vector<Call>{Call::Reconnect, Call::Status, Call::Transmit}));
        EXPECT_EQ(fake.Calls()[0].mode, initialization) << mode;
        EXPECT_EQ(trace.Text(), "Call IFD_ReConnectCard\n");
    }
}

// Without a card handle the name is used to connect, and the reconnect still follows, so status
// and select happen twice. The string is both the input and the place for the reported name.
TEST_F(ReaderLayer, ReConnectCardConnectsFirstAndHandsBackTheReportedName) {
    std::string name = kReaderName;
    EXPECT_EQ(IFD_ReConnectCard(ifd, 1, &name), 0);
    EXPECT_EQ(name, kReaderName);
    EXPECT_EQ(fake.CallKinds(),
              (std::vector<Call>{Call::EstablishContext, Call::Connect, Call::Status,
                                 Call::Transmit, Call::Reconnect, Call::Status, Call::Transmit}));

    // The name the card reports is cut to the caller's 127 bytes, never inside a character.
    const CString longName = CString(u'讀', 64) + u"X";
    fake.AddReader(longName);
    cardsim::FinancialCard second(cardsim::BankCard());
    fake.InsertCard(longName, second);
    IfdContext other;
    name = CStringToBig5(longName);
    EXPECT_EQ(IFD_ReConnectCard(other, 1, &name), 0);
    // 64 characters of two bytes and an X make 129 bytes. 63 characters take 126, and half of the
    // next one would fit into the limit of 127 but is left out.
    EXPECT_EQ(name, CStringToBig5(CString(u'讀', 63)));
}

// The handle is kept after a disconnect, so the session still looks connected and the
// connect-first path is not taken; the platform refuses the old handle.
TEST_F(ReaderLayer, ReConnectOfADisconnectedHandleFails) {
    Connect();
    IFD_DisConnectCard(ifd);
    EXPECT_EQ(IFD_ReConnectCard(ifd, 1, nullptr), pcsc::kInvalidHandle);
}

// The length alone is no error: the name is stored cut, and the failure comes from the platform
// not knowing such a reader.
TEST_F(ReaderLayer, LongReaderNamesAreCut) {
    const std::string name(250, 'R');
    EXPECT_EQ(IFD_ConnectCard(ifd, name), pcsc::kUnknownReader);
    EXPECT_EQ(ifd.readerName.GetLength(), IfdContext::kReaderNameLength);
}

// The destructor disconnects the card before it releases the context. Forget is called inside the
// scope so that only the teardown is on record.
TEST_F(ReaderLayer, TeardownDisconnectsWithAResetAndReleases) {
    {
        IfdContext session;
        ASSERT_EQ(IFD_ConnectCard(session, kReaderName), 0);
        Forget();
    }
    EXPECT_EQ(trace.Text(), "Call IFD_DisConnectCard\nCall IFD_DisConnectReader\n");
    EXPECT_EQ(fake.CallKinds(), (std::vector<Call>{Call::Disconnect, Call::ReleaseContext}));
    EXPECT_EQ(fake.Calls()[0].mode, pcsc::kResetCard);
    EXPECT_EQ(EventKinds(card), std::vector<Kind>{Kind::Reset});
    EXPECT_EQ(fake.OpenContexts(), 0u);

    // Without a card only the release, which finds no context.
    Forget();
    { IfdContext session; }
    EXPECT_EQ(fake.CallKinds(), std::vector<Call>{Call::ReleaseContext});
    EXPECT_EQ(fake.Calls()[0].result, pcsc::kInvalidHandle);
}

// A handle other than 0 therefore does not prove a live connection. The second disconnect goes to
// the platform again and reports the invalid handle.
TEST_F(ReaderLayer, DisConnectCardUsesTheDispositionAndKeepsTheHandle) {
    Connect();
    const platform::PcscCard card = ifd.card;
    EXPECT_EQ(IFD_DisConnectCard(ifd, CardDisposition::Eject), 0);
    EXPECT_EQ(fake.Calls()[0].mode, pcsc::kEjectCard);
    EXPECT_EQ(ifd.card, card);
    EXPECT_EQ(IFD_DisConnectCard(ifd), pcsc::kInvalidHandle);
    EXPECT_EQ(ifd.lastResult, pcsc::kInvalidHandle);
}

}  // namespace
