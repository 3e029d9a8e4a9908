/*
 * Checks the single steps a transaction is built from: the PIN check, the reading of the card's
 * identity, the parsing of a write's answer, and the text rules for amounts, accounts and identity
 * numbers. The card steps run against an in-process fake, which a case can set up to refuse,
 * shorten or lose an answer before the step runs. Forget() comes before each such run, so that the
 * commands and trace compared belong to one case. The parser and the text rules need no connected
 * card.
 */
#include <gtest/gtest.h>

#include <functional>

#include "session/ResultCodes.h"
#include "support/FakeReaderTest.h"
#include "transaction/FormFormatting.h"
#include "transaction/Transaction.h"

namespace {

namespace pcsc = platform::pcsc;

// The card's PIN: one no other value holds (the demo card's own, 123456, stands in its accounts),
// so a trace that held it would show.
constexpr const char* kPin = "907153";

class Steps : public FakeReaderTest {
protected:
    Steps() : FakeReaderTest(PostalCardWithPin(kPin)) { Connect(); }
    // The session ends while the cards it may hold are still there.
    ~Steps() override { IFD_Close(ifd); }

    bool SentStartingWith(std::string_view prefix) const {
        for (const std::string& command : Sent()) {
            if (command.starts_with(prefix)) {
                return true;
            }
        }
        return false;
    }

    // Puts another card in the reader and connects to it.
    void UseCard(cardsim::CardProfile profile) {
        // The order matters on a second call: the old card leaves the reader before other_ is
        // replaced, since that assignment destroys the very object the reader was handed.
        IFD_DisConnectCard(ifd);
        fake.RemoveCard(kReader);
        other_ = std::make_unique<cardsim::FinancialCard>(std::move(profile));
        fake.InsertCard(kReader, *other_);
        ASSERT_EQ(IFD_ConnectCard(ifd, kReaderName), 0);
        Forget();
    }

    CTransaction engine{&ifd};

private:
    std::unique_ptr<cardsim::FinancialCard> other_;
};

TEST_F(Steps, PinCheck) {
    const struct {
        const char* name;
        const char* pin;
        std::function<void(FakePcsc&)> arrange;
        std::int32_t result;  // 1: any PC/SC error
        // The table's false and true become 0 and 1 here, which leaves -1 free for a case where
        // the sending of VERIFY is not checked.
        int verifySent;       // -1: the reader layer's affair
    } cases[] = {
        {"empty", "", nullptr, 0, false},
        {"null", "null", nullptr, 0, false},
        {"NULL is a PIN text", "NULL", nullptr, -1, false},
        {"right", kPin, nullptr, 0, true},
        {"wrong", "999999", nullptr, 26120, true},
        {"reader gone", kPin, [](FakePcsc& f) { f.RemoveReader(kReader); }, 1, -1},
        {"card gone at VERIFY", kPin,
         [](FakePcsc& f) {
             f.FailTransmit({0x00, 0x20}, pcsc::kRemovedCard);
         },
         pcsc::kRemovedCard, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        if (c.arrange) {
            c.arrange(fake);
        }
        CTransaction step(&ifd);
        const std::int32_t result = step.VerifyPIN(c.pin);
        if (c.result == 1) {
            EXPECT_LT(result, 0);
        } else {
            EXPECT_EQ(result, c.result);
        }
        if (c.verifySent >= 0) {
            EXPECT_EQ(SentStartingWith("0020"), c.verifySent == 1);
        }
        const std::string failure =
            result == 0 ? "" : "Verify PIN failed, return code is [" + std::to_string(result) + "]";
        EXPECT_EQ(step.pinError, failure);
        // On success the expected text is empty and ends_with is true of whatever was traced; the
        // search on the next line is what shows that no failure was traced.
        EXPECT_TRUE(trace.Text().ends_with(failure));
        EXPECT_EQ(trace.Text().find("Verify PIN failed") != std::string::npos, result != 0);
        // An empty PIN would be found at position 0 of any text, so it is left out of the search,
        // along with the word null.
        if (c.pin != std::string("") && c.pin != std::string("null")) {
            EXPECT_EQ(trace.Text().find(c.pin), std::string::npos);
        }
        // This case took the reader away; reader and card return here and the session is connected
        // again, or the next case would have no card to lose.
        if (c.name == std::string("reader gone")) {
            fake.AddReader(kReader);
            fake.InsertCard(kReader, card);
            ASSERT_EQ(IFD_ConnectCard(ifd, kReaderName), 0);
        }
    }
}

// An index from 1 to 8 selects record index + 2, so 08 gives record 10, sent as 0A; the other
// texts fall back to record 3. 263 would become record 9 if the sum were cut to a byte (265 -
// 256), and the twenty nines do not fit in 64 bits.
TEST_F(Steps, CardReadSelectsTheRecordOfTheIndex) {
    const struct {
        const char* index;
        const char* record;
    } cases[] = {
        {"01", "03"}, {"1", "03"},  {"02", "04"},  {"08", "0A"},
        {"8", "0A"},  {"0", "03"},  {"9", "03"},   {"", "03"},
        {"x", "03"},  {"-1", "03"}, {"263", "03"}, {"99999999999999999999", "03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Forget();
        CardIdentity block;
        block.OutAccount = "PAGE000000000001";
        ASSERT_EQ(engine.ReadCardData(block, c.index), 0);
        // The file is selected and records 1 to 3 are read whatever the index is, then the
        // selected record. With index 01, record 3 is therefore read twice.
        const std::vector<std::string> expected{"00A40200021001", "00B2010400", "00B2020400",
                                                "00B2030400",
                                                std::string("00B2") + c.record + "0400"};
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(block.IssuerId, "70000010");
        EXPECT_EQ(block.IssuerAccount, "0000012345678908");
        EXPECT_EQ(block.IssuerRemark,
                  "1112131415161718191A1B1C1D1E1F202122232425262728292A2B2C2D2E");
        // Both sides are two-digit upper-case hexadecimal, so text order is number order and 0A
        // counts as above 04. Beyond record 4 this card has no account, and OutAccount keeps the
        // page's.
        const bool used = std::string(c.record) <= "04";
        const char* second =
            std::string(c.record) == "04" ? "0000000012345678" : "0000012345678908";
        EXPECT_EQ(block.OutAccount, used ? second : "PAGE000000000001");
        EXPECT_EQ(engine.sw, 0x9000);
    }
}

TEST_F(Steps, CardReadFailuresEmptyTheIdentity) {
    // Record head and content of a record two bytes short of its field.
    const auto shortRecord = [](std::uint8_t record, std::size_t content) {
        // The length byte agrees with the content, so nothing but the size of the field shows that
        // data is missing. shortRecord(1, 6) gives 01 06, six times 37 and 90 00: ten bytes that
        // end in success.
        cardsim::Bytes answer{record, static_cast<std::uint8_t>(content)};
        answer.insert(answer.end(), content, '7');
        answer.insert(answer.end(), {0x90, 0x00});
        return answer;
    };
    const struct {
        const char* name;
        std::function<void(FakePcsc&)> arrange;
        std::int32_t result;
    } cases[] = {
        {"record 2 refused",
         [](FakePcsc& f) {
             // The card's status word comes back as the result: 6A82 is 27266 in decimal.
             f.AnswerNext({0x00, 0xB2, 0x02}, {0x6A, 0x82});
         },
         27266},
        {"record 1 short",
         [&](FakePcsc& f) {
             f.AnswerNext({0x00, 0xB2, 0x01}, shortRecord(1, 6));
         },
         8800},
        {"record 2 short",
         [&](FakePcsc& f) {
             f.AnswerNext({0x00, 0xB2, 0x02}, shortRecord(2, 28));
         },
         8800},
        {"record 3 short",
         [&](FakePcsc& f) {
             f.AnswerNext({0x00, 0xB2, 0x03}, shortRecord(3, 14));
         },
         8800},
        {"selected record short",
         [&](FakePcsc& f) {
             f.AnswerNext({0x00, 0xB2, 0x04}, shortRecord(4, 14));
         },
         8800},
        {"no status word",
         [](FakePcsc& f) {
             f.AnswerNext({0x00, 0xB2, 0x03}, {0x03});
         },
         8800},
        {"card gone",
         [](FakePcsc& f) {
             f.FailTransmit({0x00, 0xB2, 0x02}, pcsc::kRemovedCard);
         },
         pcsc::kRemovedCard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        c.arrange(fake);
        // Every checked field starts with text of its own, so an empty one was cleared by the
        // call. That covers fields whose records were read well before the failing one.
        CardIdentity block{"IssuerAccount", "OutAccount", "02", "IssuerId", "IssuerRemark"};
        EXPECT_EQ(engine.ReadCardData(block, "02"), c.result);
        EXPECT_EQ(block.IssuerId, "");
        EXPECT_EQ(block.IssuerAccount, "");
        EXPECT_EQ(block.OutAccount, "");
        EXPECT_EQ(block.IssuerRemark, "");
    }
}

TEST_F(Steps, UnusedSelectedRecordKeepsThePageAccount) {
    const struct {
        const char* name;
        // A std::string, because the case of sixteen zero bytes would end at once as a C string.
        std::string record;
        const char* page;
        std::int32_t result;
        const char* outAccount;
    } cases[] = {
        {"sixteen zero digits", "0000000000000000", "PAGE000000000001", 0, "PAGE000000000001"},
        {"zero bytes", std::string(16, '\0'), "PAGE000000000001", 0, "PAGE000000000001"},
        {"blanks", std::string(16, ' '), "PAGE000000000001", 0, "PAGE000000000001"},
        {"unused and no page account", "0000000000000000", "", 0, ""},
        {"blanks and no page account", std::string(16, ' '), "", 0, ""},
        {"used", "0000000099999999", "", 0, "0000000099999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cardsim::CardProfile profile = cardsim::PostalCard();
        profile.accounts.push_back(c.record);  // record 5: index 3
        UseCard(profile);
        CardIdentity block;
        block.OutAccount = c.page;
        EXPECT_EQ(engine.ReadCardData(block, "03"), c.result);
        EXPECT_EQ(block.OutAccount, c.outAccount);
    }
}

TEST(AnswerParser, AcceptsOnlyAnAnswerThatHoldsItsTac) {
    // Builds one head byte, eight characters of serial, two length digits and the TAC. The length
    // is high * 16 + low, so (01,0F) means 31 bytes and 62 hexadecimal digits.
    const auto answer = [](std::string serial, std::uint8_t high, std::uint8_t low,
                           std::size_t tacBytes) {
        std::vector<std::uint8_t> bytes(1 + serial.size(), 0x00);
        std::copy(serial.begin(), serial.end(), bytes.begin() + 1);
        bytes.push_back(high);
        bytes.push_back(low);
        for (std::size_t i = 0; i < tacBytes; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(0xA0 + i));
        }
        return bytes;
    };
    const struct {
        const char* name;
        // The serial with a zero byte is written as two literals because \0567 would be read as
        // the octal escape \056 and a 7. The explicit 8 keeps the bytes after the zero; the parser
        // then ends the serial there and gives 1234.
        std::vector<std::uint8_t> response;
        bool accepted;
        const char* snum;
        std::size_t digits;
    } cases[] = {
        {"(00,08)", answer("00001001", 0x00, 0x08, 8), true, "00001001", 16},
        {"(01,00)", answer("00001001", 0x01, 0x00, 16), true, "00001001", 32},
        {"31 bytes", answer("00001001", 0x01, 0x0F, 31), true, "00001001", 62},
        {"more after the TAC", answer("00001001", 0x00, 0x04, 9), true, "00001001", 8},
        {"SNUM with a zero byte",
         answer(std::string("1234\0"
                            "567",
                            8),
                0, 8, 8),
         true, "1234", 16},
        {"32 bytes", answer("00001001", 0x02, 0x00, 32), false, "", 0},
        {"L = 0", answer("00001001", 0x00, 0x00, 0), false, "", 0},
        {"shorter than 11 + L", answer("00001001", 0x00, 0x08, 7), false, "", 0},
        {"a length digit over 15", answer("00001001", 0x10, 0x08, 8), false, "", 0},
        {"10 bytes", std::vector<std::uint8_t>(10, 0x30), false, "", 0},
        {"nothing", {}, false, "", 0},
    };
    IfdContext ifd;
    const CTransaction engine(&ifd);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string snum = "old";
        std::string tac = "old";
        EXPECT_EQ(engine.ParseSNUMTAC(c.response, snum, tac), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(snum, "old");
            EXPECT_EQ(tac, "old");
            continue;
        }
        EXPECT_EQ(snum, c.snum);
        ASSERT_EQ(tac.size(), c.digits);
        EXPECT_EQ(tac.substr(0, 4), "A0A1");
        EXPECT_EQ(tac.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
}

TEST(FormattingRules, PadAndAppendCents) {
    using Rule = void (*)(transactionForm&);
    const struct {
        const char* name;
        Rule rule;
        // A pointer to member lets one table cover the amount and the account. Cents are two zeros
        // put at the end before the filling: 1000 becomes 100000 and then 00000000100000. A value
        // already too long is kept whole, as when 13 digits and the cents make 15.
        std::string transactionForm::*field;
        const char* before;
        const char* after;
    } cases[] = {
        {"amount to 14", PadAmountTo14, &transactionForm::transAmount, "100000", "00000000100000"},
        {"amount to 14, long", PadAmountTo14, &transactionForm::transAmount, "123456789012345",
         "123456789012345"},
        {"cents to 14", AmountWithCentsTo14, &transactionForm::transAmount, "1000",
         "00000000100000"},
        {"cents to 14, 13 digits", AmountWithCentsTo14, &transactionForm::transAmount,
         "1234567890123", "123456789012300"},
        {"cents to 16", AmountWithCentsTo16, &transactionForm::transAmount, "1000",
         "0000000000100000"},
        {"cents to 16, empty", AmountWithCentsTo16, &transactionForm::transAmount, "",
         "0000000000000000"},
        {"account to 16", PadTransfereeAccountTo16, &transactionForm::DepositAccount,
         "12345678901234", "0012345678901234"},
        {"account to 16, full", PadTransfereeAccountTo16, &transactionForm::DepositAccount,
         "1234567890123456", "1234567890123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transactionForm form;
        form.*c.field = c.before;
        c.rule(form);
        EXPECT_EQ(form.*c.field, c.after);
    }
    platform::DebugCapture trace;
    transactionForm form;
    form.DepositAccount = "12345678901234";
    PadTransfereeAccountTo16(form);
    // The rule traces the zeros it puts in front, not the account: 16 - 14 gives two. The capture
    // begins after the table, so the rules run there add nothing to it.
    EXPECT_EQ(trace.Text(), "00");
}

TEST(FormattingRules, IdLeadingLetter) {
    // A first letter of either case becomes two digits and the rest stays. I, O, W and Z are 34,
    // 35, 32 and 33, so counting on from A = 10 would miss them. The literal with \x40 is split
    // because a hexadecimal escape would take in the digits after it.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"A123456789", "10123456789"},
        {"I123456789", "34123456789"},
        {"O123456789", "35123456789"},
        {"W123456789", "32123456789"},
        {"Z123456789", "33123456789"},
        {"J1", "181"},
        {"a123456789", "10123456789"},
        {"w2", "322"},
        {"0123456789", "0123456789"},
        {"", ""},
        {"\xA4\x40"
         "123",
         "\xA4\x40"
         "123"},
        {"-A12", "-A12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        std::string text = c.before;
        ConvertIdLeadingLetter(text);
        EXPECT_EQ(text, c.after);
    }
}

}  // namespace
