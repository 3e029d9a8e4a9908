/*
 * Drives a simulated card with commands written as hexadecimal text and compares its answers,
 * status word included, in the same form. The card keeps state between commands: the selected
 * application and file, the verified PIN, the remaining tries and the serial number, so the order
 * of the calls within a test is part of what it checks. Profiles decide accounts, issuer and
 * faults, and are completed before a card is built from them.
 */
#include "cardsim/FinancialCard.h"

#include <gtest/gtest.h>

#include "support/HexBytes.h"

namespace {

using cardsim::FinancialCard;

// Two characters of the result stand for one byte, so the offsets and sizes in the tests below are
// twice the byte counts. The status word is the last four characters unless a fault cuts the
// answer short.
std::string Ask(FinancialCard& card, std::string_view command) {
    return HexOf(card.Process(HexBytes(command)));
}

// A card with its application and a file selected.
FinancialCard Selected(cardsim::CardProfile profile, std::string_view file) {
    FinancialCard card(std::move(profile));
    card.PowerOn();
    // Here 08 is the length of the identifier A000000172950001 and the closing 00 is Le. This must
    // come before the file, which the card refuses with 6985 while no application is selected.
    EXPECT_EQ(Ask(card, "00A4040008A00000017295000100"), "9000");
    // The length 02 is fixed in the command, so the file has to be exactly four hexadecimal
    // digits, such as 1001.
    EXPECT_EQ(Ask(card, std::string("00A4020002") + std::string(file)), "9000");
    return card;
}

TEST(FinancialCard, FilesNeedTheApplicationAndExist) {
    FinancialCard card(cardsim::PostalCard());
    card.PowerOn();
    EXPECT_EQ(Ask(card, "00A40200021001"), "6985") << "application not selected";
    // The identifier differs from the accepted one in its last byte alone, 02 instead of 01.
    EXPECT_EQ(Ask(card, "00A4040008A00000017295000200"), "6A82") << "another application";
    EXPECT_EQ(Ask(card, "00A4040008A00000017295000100"), "9000");
    EXPECT_EQ(Ask(card, "00B2030400"), "6986") << "no file selected";
    EXPECT_EQ(Ask(card, "00A40200021002"), "6A82") << "a postal card has no file 1002";
    EXPECT_EQ(Ask(card, "00A402000200C2"), "9000");
    EXPECT_EQ(Ask(card, "00B2010400"), "6982") << "the PIN record cannot be read";
    // Returns to a readable file, so that the refusals below come from the record number, the
    // class and the instruction and not from the PIN file.
    EXPECT_EQ(Ask(card, "00A40200021001"), "9000");
    // 0B asks for record 11, one past the last record of this file, and the next line asks for
    // record 0, one before the first.
    EXPECT_EQ(Ask(card, "00B20B0400"), "6A83");
    EXPECT_EQ(Ask(card, "00B2000400"), "6A83");
    EXPECT_EQ(Ask(card, "80B2030400"), "6E00");
    EXPECT_EQ(Ask(card, "00CA000000"), "6D00");
    card.Reset();
    EXPECT_EQ(Ask(card, "00B2030400"), "6986") << "a reset ends the selection";
}

TEST(FinancialCard, RecordsHaveAHeadAndFixedWidths) {
    FinancialCard card = Selected(cardsim::PostalCard(), "1001");
    // The head is the record number, 01, and the data length, 0x10 or 16: eight ASCII digits,
    // 70000010, and eight zero bytes.
    EXPECT_EQ(Ask(card, "00B2010400"),
              "0110" + HexOf(HexBytes("3730303030303130")) + "00000000000000009000");
    EXPECT_EQ(Ask(card, "00B2030400"),
              "0310" +
                  HexOf(std::vector<std::uint8_t>({'0', '0', '0', '0', '0', '1', '2', '3', '4', '5',
                                                   '6', '7', '8', '9', '0', '8'})) +
                  "9000");
    EXPECT_EQ(Ask(card, "00B20A0400"), "0A10" + HexOf(std::vector<std::uint8_t>(16, '0')) + "9000");
    const std::string info = Ask(card, "00B2020400");
    // 2 head bytes, 30 data bytes and 2 status bytes make 34 bytes, or 68 characters.
    EXPECT_EQ(info.size(), (2 + 30 + 2) * 2u);

    FinancialCard bank = Selected(cardsim::BankCard(), "1002");
    EXPECT_EQ(Ask(bank, "00B2080400"), "0818" + HexOf(std::vector<std::uint8_t>(24, '0')) + "9000");
    EXPECT_EQ(Ask(bank, "00B2090400"), "6A83");
}

TEST(FinancialCard, VerifyCountsWrongPinsAndBlocks) {
    FinancialCard card = Selected(cardsim::PostalCard(), "1001");
    // The PIN is packed two digits to a byte, 12 34 56, and filled with FF up to the 8 bytes that
    // the length announces.
    const std::string right = "0020001008123456FFFFFFFFFF";
    const std::string wrong = "0020001008999999FFFFFFFFFF";
    EXPECT_EQ(Ask(card, wrong), "6608");
    EXPECT_EQ(card.TriesLeft(), 2);
    EXPECT_EQ(Ask(card, right), "9000");
    EXPECT_EQ(card.TriesLeft(), 3) << "a right PIN restores the tries";
    // The right PIN has set the count back to three, so the third wrong PIN from here blocks the
    // card: 6608, 6608, 6620.
    EXPECT_EQ(Ask(card, wrong), "6608");
    EXPECT_EQ(Ask(card, wrong), "6608");
    EXPECT_EQ(Ask(card, wrong), "6620");
    EXPECT_TRUE(card.Blocked());
    EXPECT_EQ(Ask(card, right), "6620");
    // The card is blocked by now, yet a short PIN block and a different P2 still get their own
    // status words: the form of the command is judged before the blocked state.
    EXPECT_EQ(Ask(card, "0020001004123456FF"), "6700");
    EXPECT_EQ(Ask(card, "0020000008123456FFFFFFFFFF"), "6A86");
}

TEST(FinancialCard, PinChangeNeedsTheVerifiedPinAndThePinRecord) {
    FinancialCard card = Selected(cardsim::PostalCard(), "00C2");
    const std::string change = "00D2010408654321FFFFFFFFFF";
    // The PIN file is already selected, so the refusal comes from the missing verification.
    EXPECT_EQ(Ask(card, change), "6982");
    EXPECT_EQ(Ask(card, "0020001008123456FFFFFFFFFF"), "9000");
    // Selecting files does not end the verification: after the return to 00C2 the change succeeds
    // without a second VERIFY.
    EXPECT_EQ(Ask(card, "00A40200021001"), "9000");
    EXPECT_EQ(Ask(card, change), "6986") << "only into the PIN record";
    EXPECT_EQ(Ask(card, "00A402000200C2"), "9000");
    EXPECT_EQ(Ask(card, change), "9000");
    EXPECT_EQ(Ask(card, "0020001008123456FFFFFFFFFF"), "6608");
    EXPECT_EQ(Ask(card, "0020001008654321FFFFFFFFFF"), "9000");
}

TEST(FinancialCard, WriteAnswersSerialNumberAndTac) {
    FinancialCard card(cardsim::PostalCard());
    card.PowerOn();
    const std::vector<std::uint8_t> record = HexBytes("0102030405");
    const std::string answer = Ask(card, "00E2108005010203040500");
    // The answer is one zero byte, eight ASCII digits of serial number, a two-byte TAC length, the
    // TAC and the status word. In characters these begin at 0, 2, 18, 22 and 38.
    EXPECT_EQ(answer.substr(0, 2), "00");
    EXPECT_EQ(answer.substr(2, 16), HexOf(HexBytes("3030303031303031")));  // "00001001"
    EXPECT_EQ(answer.substr(18, 4), "0008");
    EXPECT_EQ(answer.substr(22, 16), HexOf(card.ComputeTac(1001, record)));
    EXPECT_EQ(answer.substr(38), "9000");
    EXPECT_NE(card.ComputeTac(1001, record), card.ComputeTac(1002, record));
    // The same bytes written again are answered with 00001002: the serial number has moved on by
    // one.
    EXPECT_EQ(Ask(card, "00E2108005010203040500").substr(2, 16),
              HexOf(HexBytes("3030303031303032")));
    EXPECT_EQ(Ask(card, "00E21080050102030405"), "6700") << "without Le";

    // Another card signs the same record with its own key.
    FinancialCard other(cardsim::BankCard());
    EXPECT_NE(other.ComputeTac(1001, record), card.ComputeTac(1001, record));
}

TEST(FinancialCard, FaultsAndTheVerifiedPinSwitch) {
    cardsim::CardProfile profile = cardsim::PostalCard();
    profile.writeNeedsPin = true;
    ASSERT_TRUE(cardsim::ApplyFault(profile, "malformed-write"));
    ASSERT_TRUE(cardsim::ApplyFault(profile, "short-answer=B2"));
    EXPECT_FALSE(cardsim::ApplyFault(profile, "short-answer=XYZ"));
    EXPECT_FALSE(cardsim::ApplyFault(profile, "short-answer=100"));
    EXPECT_FALSE(cardsim::ApplyFault(profile, "melt"));
    // The card takes its profile when it is built, so the accepted faults have to be in it by now.
    FinancialCard card = Selected(profile, "1001");
    EXPECT_EQ(Ask(card, "00E2108001AA00"), "6982");
    EXPECT_EQ(Ask(card, "0020001008123456FFFFFFFFFF"), "9000");
    const std::string answer = Ask(card, "00E2108001AA00");
    EXPECT_EQ(answer.substr(18, 4), "0F0F") << "a TAC length beyond the data";
    // 1 + 8 + 2 bytes stand before the TAC, then 8 bytes of TAC and 2 of status: 21 bytes,
    // although the length field claims 0x0F0F.
    EXPECT_EQ(answer.size(), (11 + 8 + 2) * 2u);
    EXPECT_EQ(Ask(card, "00B2030400"), "03") << "one byte only";

    cardsim::CardProfile shortRecord = cardsim::PostalCard();
    ASSERT_TRUE(cardsim::ApplyFault(shortRecord, "short-record=3"));
    // The fault takes a record number; 11 and 0 lie just outside the ten records.
    EXPECT_FALSE(cardsim::ApplyFault(shortRecord, "short-record=11"));
    EXPECT_FALSE(cardsim::ApplyFault(shortRecord, "short-record=0"));
    FinancialCard cut = Selected(shortRecord, "1001");
    EXPECT_EQ(Ask(cut, "00B2030400"), "031030309000") << "the head and two bytes, with 9000";
    EXPECT_EQ(Ask(cut, "00B2040400").size(), (2 + 16 + 2) * 2u) << "other records whole";

    cardsim::CardProfile refusing = cardsim::BankCard();
    ASSERT_TRUE(cardsim::ApplyFault(refusing, "refuse-write"));
    FinancialCard refused(refusing);
    EXPECT_EQ(Ask(refused, "00E2108001AA00"), "6985");
    EXPECT_EQ(refused.NextSerial(), 5001u);
}

TEST(FinancialCard, ProfilesByName) {
    for (const std::string& name : cardsim::ProfileNames()) {
        // An assertion and not an expectation, because the next line dereferences the optional.
        ASSERT_TRUE(cardsim::ProfileNamed(name).has_value()) << name;
        EXPECT_EQ(cardsim::ProfileNamed(name)->name, name);
    }
    EXPECT_FALSE(cardsim::ProfileNamed("gold").has_value());
    EXPECT_EQ(cardsim::PostalCard().issuerId.substr(0, 3), "700");
    EXPECT_NE(cardsim::BankCard().issuerId.substr(0, 3), "700");
}

}  // namespace
