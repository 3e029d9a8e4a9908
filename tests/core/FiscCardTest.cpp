/*
 * Runs the card commands against a simulated card behind a fake PC/SC layer and checks both the
 * bytes sent and what reaches the caller. Failures travel on two paths: a transmit error is
 * normally the return value, while a refusal by the card returns 0 and shows in the status word
 * kept in lastSW. A record that is answered with 9000 but is too short also returns 0, with lastSW
 * set to 0 and the output untouched. The list functions go on after a failed record and have their
 * own rules for the result. Faults and answers are queued on the fake before the call they are
 * meant for.
 */
#include "reader/FiscCard.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/FakeReaderTest.h"

namespace {

namespace pcsc = platform::pcsc;
using Call = FakePcsc::Call;

class CardCommands : public FakeReaderTest {
protected:
    // Every test here starts with a connected session. Connecting leaves nothing on record, so a
    // test can count the commands sent without calling Forget first.
    CardCommands() { Connect(); }
};

// Here the bytes and their order count; return values and outputs are ignored, which is why the
// cases can share the same output variables. The commands run one after another on a single
// connection.
TEST_F(CardCommands, SendTheirExactCommands) {
    struct Case {
        const char* name;
        std::function<void(IfdContext&)> run;
        std::vector<std::string> sent;
    };
    CardPinBlock block;
    ASSERT_TRUE(block.Pack("1234"));
    std::uint32_t sw = 0;
    std::vector<std::uint8_t> data;
    std::string a, b, c, d;
    std::vector<std::string> list;
    // In the record reads the third byte is the record number and 04 00 follows, so 00B20A0400
    // reads record 10. In the write with SNUM and TAC, 10 and 80 are the two arguments, 03 is the
    // length of AABBCC and 00 closes the command. Changing the PIN is a select of file 00C2
    // followed by the same write as the PIN record alone.
    const Case cases[] = {
        {"select application",
         [&](IfdContext& s) { IFD_SelectAID(s); },
         {"00A4040008A00000017295000100"}},
        {"select file",
         [&](IfdContext& s) { FISC_SelectFile(s, kAgreedFile, sw); },
         {"00A40200021002"}},
        {"verify",
         [&](IfdContext& s) { FISC_VerifyPIN(s, block, sw); },
         {"00200010081234FFFFFFFFFFFF"}},
        {"write PIN record",
         [&](IfdContext& s) { FISC_WritePINRecord(s, block, sw); },
         {"00D20104081234FFFFFFFFFFFF"}},
        {"change PIN",
         [&](IfdContext& s) { FISC_ChangePIN(s, block, sw); },
         {"00A402000200C2", "00D20104081234FFFFFFFFFFFF"}},
        {"read record", [&](IfdContext& s) { FISC_ReadRecord(s, 0x0A, data, sw); }, {"00B20A0400"}},
        {"write with SNUM and TAC",
         [&](IfdContext& s) {
             FISC_WriteRecordWithSNUMTAC(s, 0x10, 0x80, HexBytes("AABBCC"), data, sw);
         },
         {"00E2108003AABBCC00"}},
        {"primary account",
         [&](IfdContext& s) { FISC_ReadPrimaryAccount(s, a); },
         {"00A40200021001", "00B2030400"}},
        {"issuer record",
         [&](IfdContext& s) { FISC_ReadIssuerRecord(s, a); },
         {"00A40200021001", "00B2010400"}},
        {"issuer and account",
         [&](IfdContext& s) { FISC_ReadIssuerAndAccount(s, a, b); },
         {"00A40200021001", "00B2010400", "00B2030400"}},
        {"card info",
         [&](IfdContext& s) { FISC_ReadCardInfo(s, a, b, c, d, 2); },
         {"00A40200021001", "00B2010400", "00B2020400", "00B2030400", "00B2040400"}},
        {"accounts",
         [&](IfdContext& s) { FISC_ListAccounts(s, list); },
         {"00A40200021001", "00B2030400", "00B2040400", "00B2050400", "00B2060400", "00B2070400",
          "00B2080400", "00B2090400", "00B20A0400"}},
        {"file 1002 of a postal card",
         [&](IfdContext& s) { FISC_ListRecords1002(s, list); },
         {"00A40200021002"}},
    };
    for (const Case& each : cases) {
        Forget();
        each.run(ifd);
        EXPECT_EQ(Sent(), each.sent) << each.name;
        for (const FakePcsc::Record& call : fake.Calls()) {
            EXPECT_EQ(call.result, 0) << each.name << ": sent with T=1";
        }
    }
}

TEST_F(CardCommands, ReadCardInfoTakesIssuerInformationAndTheSelectedAccount) {
    std::string primary, selected, issuerId, issuerInfo;
    EXPECT_EQ(FISC_ReadCardInfo(ifd, primary, selected, issuerId, issuerInfo, 2), 0);
    EXPECT_EQ(issuerId, "70000010");
    EXPECT_EQ(issuerInfo, "1112131415161718191A1B1C1D1E1F202122232425262728292A2B2C2D2E");
    EXPECT_EQ(primary, "0000012345678908");
    EXPECT_EQ(selected, "0000000012345678");
    EXPECT_EQ(ifd.lastSW, 0x9000u);
}

// The record is index + 2 cut to eight bits, and anything outside 3 to 10 falls back to record 3.
// Index 8 gives 0A and 9 gives 11, hence 03. Index 254 wraps to 0 and also becomes 03, while -250
// gives -248, which is 8 in eight bits and thus a valid record.
TEST_F(CardCommands, ReadCardInfoSelectsRecordIndexPlusTwoInEightBits) {
    const std::pair<int, const char*> cases[] = {{1, "03"},   {2, "04"},   {8, "0A"},
                                                 {0, "03"},   {9, "03"},   {-1, "03"},
                                                 {254, "03"}, {255, "03"}, {-250, "08"}};
    for (const auto& [index, record] : cases) {
        Forget();
        std::string primary, selected, issuerId, issuerInfo;
        FISC_ReadCardInfo(ifd, primary, selected, issuerId, issuerInfo, index);
        // Select, records 1 to 3 and then the chosen record make five commands; with the fallback,
        // record 3 is read twice.
        ASSERT_EQ(Sent().size(), 5u) << index;
        EXPECT_EQ(Sent().back(), std::string("00B2") + record + "0400") << index;
    }
}

// A stop still returns 0, so a caller must look at lastSW: the card's own refusal is kept there,
// and 0 means that the answer held no usable record. Fields taken before the stop stay filled, as
// issuerId does when record 2 or 3 fails.
TEST_F(CardCommands, ReadCardInfoStopsAtTheFirstRecordThatDoesNotDeliver) {
    struct Case {
        const char* name;
        const char* command;  // of the record that fails
        const char* answer;
        std::size_t sent;
        std::uint32_t sw;
        bool issuerTaken;
    };
    const Case cases[] = {
        {"refused", "00B202", "6A82", 3, 0x6A82, true},
        {"no data", "00B202", "9000", 3, 0, true},
        {"one byte", "00B201", "90", 2, 0, false},
        {"nothing at all", "00B201", "", 2, 0, false},
        {"shorter than the field", "00B201", "0110 3730 9000", 2, 0, false},
        {"account cut short", "00B203", "0310 30303030 9000", 4, 0, true},
    };
    for (const Case& c : cases) {
        Forget();
        fake.AnswerNext(HexBytes(c.command), HexBytes(c.answer));
        // Recognisable starting values, so that an output left alone can be told from one that was
        // cleared.
        std::string primary = "P", selected = "S", issuerId = "I", issuerInfo = "N";
        EXPECT_EQ(FISC_ReadCardInfo(ifd, primary, selected, issuerId, issuerInfo, 1), 0) << c.name;
        EXPECT_EQ(Sent().size(), c.sent) << c.name;
        EXPECT_EQ(ifd.lastSW, c.sw) << c.name;
        EXPECT_EQ(issuerId, c.issuerTaken ? "70000010" : "I") << c.name;
        EXPECT_EQ(selected, "S") << c.name;
    }
}

TEST_F(CardCommands, ReadCardInfoPassesTransmitErrorsOn) {
    fake.FailNext(Call::Transmit, pcsc::kRemovedCard);
    std::string primary, selected, issuerId, issuerInfo;
    EXPECT_EQ(FISC_ReadCardInfo(ifd, primary, selected, issuerId, issuerInfo, 1),
              pcsc::kRemovedCard);
    EXPECT_EQ(Sent().size(), 1u) << "nothing after a failed select";

    Forget();
    // Hooks are used up one per transmit. The empty one goes to the select, so that the reader
    // disappears just before record 1 is read.
    fake.BeforeNext(Call::Transmit, [] {});
    fake.BeforeNext(Call::Transmit, [&] { fake.RemoveReader(kReader); });
    EXPECT_EQ(FISC_ReadCardInfo(ifd, primary, selected, issuerId, issuerInfo, 1),
              pcsc::kReaderUnavailable)
        << "the reader vanished before record 1";
}

TEST_F(CardCommands, ListAccountsTakesTheAccountsThatAreNotEmpty) {
    std::vector<std::string> accounts{"kept"};
    EXPECT_EQ(FISC_ListAccounts(ifd, accounts), 0);
    EXPECT_EQ(accounts, (std::vector<std::string>{"kept", "0000012345678908", "0000000012345678"}));
}

// One listed account is enough for 0, even if the last read fails. With none listed the result is
// that of the read of record 10 alone, so refusals of records 3 and 4 go unreported when record 10
// is answered.
TEST_F(CardCommands, ListAccountsResultFollowsTheLastRead) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> answers;  // command, answer
        std::int32_t failRecord10;                                 // transmit error, or 0
        std::vector<std::string> listed;
        std::int32_t result;
    };
    const std::string blank = "0310" + HexOf(std::vector<std::uint8_t>(16, ' ')) + "9000";
    const std::string zeros = "0310" + HexOf(std::vector<std::uint8_t>(16, '0')) + "9000";
    // Fourteen digits, a blank and a carriage return fill the 16 bytes. Blanks matter only for
    // deciding whether an account is empty; a listed account keeps them.
    const std::string trailing = "0310 3132333435363738393031323334 200D 9000";
    const std::string zeroInside = "0310 3132 00 3334353637383930313233 3435 9000";
    const std::string both = "0000012345678908";
    const std::string giro = "0000000012345678";
    const Case cases[] = {
        {"records 3 and 4 then zeros", {}, 0, {both, giro}, 0},
        {"no readable account, last read answered",
         {{"00B203", "6A83"}, {"00B204", "6A83"}},
         0,
         {},
         0},
        {"no readable account, last read failed",
         {{"00B203", "6A83"}, {"00B204", "6A83"}},
         pcsc::kRemovedCard,
         {},
         pcsc::kRemovedCard},
        {"last read failed after an account", {}, pcsc::kRemovedCard, {both, giro}, 0},
        {"blank record", {{"00B203", blank}}, 0, {giro}, 0},
        {"zeros with trailing blanks", {{"00B203", zeros}}, 0, {giro}, 0},
        {"trailing blanks kept as read", {{"00B203", trailing}}, 0, {"12345678901234 \r", giro}, 0},
        {"cut at a zero byte", {{"00B203", zeroInside}}, 0, {"12", giro}, 0},
    };
    for (const Case& c : cases) {
        Forget();
        for (const auto& [command, answer] : c.answers) {
            fake.AnswerNext(HexBytes(command), HexBytes(answer));
        }
        if (c.failRecord10 != 0) {
            fake.FailTransmit(HexBytes("00B20A"), c.failRecord10);
        }
        std::vector<std::string> accounts;
        EXPECT_EQ(FISC_ListAccounts(ifd, accounts), c.result) << c.name;
        EXPECT_EQ(accounts, c.listed) << c.name;
        // One select and the eight records 3 to 10: neither a refusal nor a transmit error ends
        // the loop early.
        EXPECT_EQ(Sent().size(), 9u) << c.name << ": every record is read";
    }
}

TEST_F(CardCommands, ListRecords1002TakesTheAgreedAccountsOfABankCard) {
    // The fixture's card has no file 1002, so a bank card in a second reader is needed. It is
    // declared before the session because the session's destructor still disconnects the card.
    cardsim::FinancialCard bank(cardsim::BankCard());
    fake.AddReader(u"Bank Reader");
    fake.InsertCard(u"Bank Reader", bank);
    IfdContext session;
    ASSERT_EQ(IFD_ConnectCard(session, "Bank Reader"), 0);
    std::vector<std::string> entries;
    EXPECT_EQ(FISC_ListRecords1002(session, entries), 0);
    EXPECT_EQ(entries,
              (std::vector<std::string>{"700000120000012345678908", "812003450000555566667777"}));

    entries.clear();
    // Unlike FISC_ListAccounts, this function returns the result of the last read, record 8, even
    // when entries were found. An error on record 1 merely costs its entry, and the result is 0
    // again.
    fake.FailTransmit(HexBytes("00B208"), pcsc::kNotReady);
    EXPECT_EQ(FISC_ListRecords1002(session, entries), pcsc::kNotReady) << "the read of record 8";
    EXPECT_EQ(entries.size(), 2u);

    entries.clear();
    fake.FailTransmit(HexBytes("00B201"), pcsc::kNotReady);
    EXPECT_EQ(FISC_ListRecords1002(session, entries), 0) << "record 8 was read";
    EXPECT_EQ(entries.size(), 1u);
}

// A missing file is no error in the return value. Only 6A82 in lastSW tells it apart from a file
// without entries.
TEST_F(CardCommands, ListRecords1002WithoutTheFileListsNothing) {
    std::vector<std::string> entries;
    EXPECT_EQ(FISC_ListRecords1002(ifd, entries), 0);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(ifd.lastSW, 0x6A82u);

    fake.FailNext(Call::Transmit, pcsc::kRemovedCard);
    EXPECT_EQ(FISC_ListRecords1002(ifd, entries), pcsc::kRemovedCard);
}

TEST_F(CardCommands, SingleRecordReadersTakeSixteenCharacters) {
    std::string account = "A", issuer = "I";
    EXPECT_EQ(FISC_ReadPrimaryAccount(ifd, account), 0);
    EXPECT_EQ(account, "0000012345678908");
    EXPECT_EQ(FISC_ReadIssuerRecord(ifd, issuer), 0);
    EXPECT_EQ(issuer, "70000010") << "8 characters and zero bytes";

    account = "A";
    issuer = "I";
    EXPECT_EQ(FISC_ReadIssuerAndAccount(ifd, account, issuer), 0);
    EXPECT_EQ(account, "0000012345678908");
    EXPECT_EQ(issuer, "70000010");
}

// Record 1 counts as delivered from 8 data bytes on. The two issuer reads then take up to 16
// characters, so 17 bytes lose the last one, while the card info keeps just the 8 of the id. With
// 7 bytes nothing is taken and lastSW is 0 in spite of the 9000.
TEST_F(CardCommands, IssuerRecordIsJudgedByItsEightByteIdInEveryRead) {
    struct Case {
        const char* name;
        const char* record1;
        const char* issuer;    // taken by the issuer reads, or nullptr when not delivered
        const char* issuerId;  // taken by the card info, or nullptr
    };
    const Case cases[] = {
        {"the issuer id alone", "0108 3730303030303130 9000", "70000010", "70000010"},
        {"twelve bytes", "010C 373030303030313041424344 9000", "70000010ABCD", "70000010"},
        {"more than sixteen", "0114 3730303030303130414243444546474849 9000", "70000010ABCDEFGH",
         "70000010"},
        {"seven bytes", "0107 37303030303031 9000", nullptr, nullptr},
        {"the head alone", "0100 9000", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto expect = [&](const std::string& taken, const char* wanted, const char* read) {
            EXPECT_EQ(taken, wanted != nullptr ? wanted : "I") << c.name << ": " << read;
            EXPECT_EQ(ifd.lastSW, wanted != nullptr ? 0x9000u : 0u) << c.name << ": " << read;
        };
        std::string issuer = "I", account = "A";
        fake.AnswerNext(HexBytes("00B201"), HexBytes(c.record1));
        EXPECT_EQ(FISC_ReadIssuerRecord(ifd, issuer), 0) << c.name;
        expect(issuer, c.issuer, "issuer record");

        issuer = "I";
        // A prepared answer serves one read, so it is queued again before each of the three
        // functions.
        fake.AnswerNext(HexBytes("00B201"), HexBytes(c.record1));
        EXPECT_EQ(FISC_ReadIssuerAndAccount(ifd, account, issuer), 0) << c.name;
        expect(issuer, c.issuer, "issuer and account");
        EXPECT_EQ(account, c.issuer != nullptr ? "0000012345678908" : "A") << c.name;

        std::string primary, selected, issuerId = "I", info;
        fake.AnswerNext(HexBytes("00B201"), HexBytes(c.record1));
        EXPECT_EQ(FISC_ReadCardInfo(ifd, primary, selected, issuerId, info, 1), 0) << c.name;
        expect(issuerId, c.issuerId, "card info");
    }
}

// An account needs all 16 bytes, without the tolerance shown to the issuer record: the last answer
// has 15 and is refused. lastSW becomes 0 instead of 9000, so 9000 means that the account was
// really taken.
TEST_F(CardCommands, AccountRecordShorterThanItsFieldIsNotDelivered) {
    const char* answers[] = {"9000", "0310 3030 9000", "0310 303030303031323334353637383930 9000"};
    for (const char* answer : answers) {
        std::string account = "A";
        fake.AnswerNext(HexBytes("00B203"), HexBytes(answer));
        EXPECT_EQ(FISC_ReadPrimaryAccount(ifd, account), 0) << answer;
        EXPECT_EQ(account, "A") << answer;
        EXPECT_EQ(ifd.lastSW, 0u) << answer;
    }
}

// Both failures leave the output as it was. A refusal returns 0 with the card's status word,
// whereas a transmit error is returned and sets lastSW to 0.
TEST_F(CardCommands, SingleRecordReadersLeaveTheOutputWhenTheCardRefuses) {
    std::string account = "A", issuer = "I";
    fake.AnswerNext(HexBytes("00B203"), HexBytes("6A83"));
    EXPECT_EQ(FISC_ReadPrimaryAccount(ifd, account), 0);
    EXPECT_EQ(account, "A");
    EXPECT_EQ(ifd.lastSW, 0x6A83u);

    Forget();
    fake.AnswerNext(HexBytes("00B201"), HexBytes("6A83"));
    EXPECT_EQ(FISC_ReadIssuerAndAccount(ifd, account, issuer), 0);
    EXPECT_EQ(Sent().size(), 2u) << "record 3 only after record 1 delivered";
    EXPECT_EQ(issuer, "I");

    fake.FailNext(Call::Transmit, pcsc::kRemovedCard);
    EXPECT_EQ(FISC_ReadIssuerRecord(ifd, issuer), pcsc::kRemovedCard);
    EXPECT_EQ(ifd.lastSW, 0u);
}

// The status word is the last two bytes of an answer; with fewer than two it is 0, a value that
// overwrites any earlier one. The empty prefix given to AnswerNext matches whatever command comes
// next.
TEST_F(CardCommands, StatusWordOfShortAnswersIsZero) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"", 0}, {"90", 0}, {"9000", 0x9000}, {"6A82", 0x6A82}};
    for (const auto& [answer, expected] : cases) {
        fake.AnswerNext({}, HexBytes(answer));
        std::uint32_t sw = 0xFFFF;
        EXPECT_EQ(FISC_SelectFile(ifd, kIssuerFile, sw), 0) << answer;
        EXPECT_EQ(sw, expected) << answer;
        EXPECT_EQ(ifd.lastSW, expected) << answer;

        fake.AnswerNext({}, HexBytes(answer));
        // One old byte, to show that a read without data empties the vector and does not leave
        // stale content.
        std::vector<std::uint8_t> data{1};
        EXPECT_EQ(FISC_ReadRecord(ifd, 3, data, sw), 0) << answer;
        EXPECT_TRUE(data.empty()) << answer;
    }
}

TEST_F(CardCommands, WriteRecordWithSerialNumberAndTac) {
    const std::vector<std::uint8_t> record = HexBytes("32353830 3030303030303030313030303030");
    std::vector<std::uint8_t> response;
    std::uint32_t sw = 0;
    EXPECT_EQ(FISC_WriteRecordWithSNUMTAC(ifd, 0x10, 0x80, record, response, sw), 0);
    EXPECT_EQ(sw, 0x9000u);
    // The status word is already removed. After the first byte come 8 digits of serial number,
    // then 00 08 and the 8 bytes of the TAC: 1 + 8 + 2 + 8 = 19. The TAC covers serial 1001 and
    // the record, and the card then moves on to 1002.
    ASSERT_EQ(response.size(), 19u);
    EXPECT_EQ(std::string(response.begin() + 1, response.begin() + 9), "00001001");
    EXPECT_EQ(response[9], 0);
    EXPECT_EQ(response[10], 8);
    EXPECT_EQ(std::vector<std::uint8_t>(response.begin() + 11, response.end()),
              card.ComputeTac(1001, record));
    EXPECT_EQ(card.NextSerial(), 1002u);

    // The length travels in one byte and must not be 0, so a record has 1 to 255 bytes. Other
    // sizes are a caller's mistake and throw.
    EXPECT_THROW(FISC_WriteRecordWithSNUMTAC(ifd, 0x10, 0x80, {}, response, sw),
                 std::invalid_argument);
    EXPECT_THROW(
        FISC_WriteRecordWithSNUMTAC(ifd, 0x10, 0x80, std::vector<std::uint8_t>(256), response, sw),
        std::invalid_argument);
}

TEST_F(CardCommands, WriteRecordRefusedOrTooLongForTheAnswerBuffer) {
    // The fault is written into the profile first, because the card is built from it.
    cardsim::CardProfile profile = cardsim::PostalCard();
    ASSERT_TRUE(cardsim::ApplyFault(profile, "refuse-write"));
    cardsim::FinancialCard refusing(profile);
    fake.AddReader(u"Refusing");
    fake.InsertCard(u"Refusing", refusing);
    IfdContext session;
    ASSERT_EQ(IFD_ConnectCard(session, "Refusing"), 0);
    std::vector<std::uint8_t> response{1, 2};
    std::uint32_t sw = 0;
    EXPECT_EQ(FISC_WriteRecordWithSNUMTAC(session, 0x10, 0x80, HexBytes("01"), response, sw), 0);
    EXPECT_EQ(sw, 0x6985u);
    EXPECT_TRUE(response.empty());

    // An answer longer than the 1,024 bytes of room is the platform's error, nothing copied.
    fake.AnswerNext({}, std::vector<std::uint8_t>(1025, 0x90));
    EXPECT_EQ(FISC_WriteRecordWithSNUMTAC(session, 0x10, 0x80, HexBytes("01"), response, sw),
              pcsc::kInsufficientBuffer);
    EXPECT_EQ(sw, 0u);
}

}  // namespace
