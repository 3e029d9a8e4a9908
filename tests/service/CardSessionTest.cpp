// The card session that opens the transfer and application commands, on the in-process fake.
#include "commands/CardSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "cardsim/CardProfile.h"
#include "commands/CommandHandlers.h"
#include "pcsc/Pcsc.h"
#include "session/ATMUtility.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"
#include "support/FakeCardStack.h"
#include "support/MessageBoxRecorder.h"

namespace {

constexpr const char* kReaderBox = "讀卡機連線失敗，請確認讀卡機是否已安裝妥當!";
constexpr const char* kCardBox = "晶片卡連線失敗，請檢查晶片卡是否已依正確方向插入讀卡機!";
constexpr const char* kNoAccountBox = "卡片中無任何帳號資料!。";
constexpr const char* kOtherCardBox = "登入所使用的卡片與現行卡片不符，請插入正確的卡片。";
// The boxes for a failed reader or card carry this caption whatever the caller passed in. The
// later checks use the caller's own.
constexpr const char* kTransferCaption = "轉帳交易";
constexpr const char* kOwnCaption = "無卡提款服務申請";

// One record of sixteen zeros, which the session reads and then leaves out, so the list ends up
// empty.
cardsim::CardProfile WithoutAccounts() {
    cardsim::CardProfile profile = cardsim::PostalCard();
    profile.accounts = {std::string(16, '0')};
    return profile;
}

// The empty record lies between two real ones, so a list that counted its own entries would give
// the second account the wrong record number.
cardsim::CardProfile WithEmptyRecord() {
    cardsim::CardProfile profile = cardsim::BankCard();
    profile.accounts = {"0000123456789012", std::string(16, '0'), "0000987654321098"};
    return profile;
}

struct Row {
    const char* name;
    // A function and not a ready profile, so each row gets a new card, and the test can tell the
    // postal card's rows by comparing the pointer.
    cardsim::CardProfile (*profile)();
    // Runs after the form has been filled with values that fit the card, so a row states just the
    // one thing that goes wrong.
    std::function<void(FakePcsc&, transactionForm&)> arrange;
    std::int32_t result;
    const char* box;  // null: none
    const char* caption;
};

// The failures stand in the order in which the session can meet them: reader, card, accounts,
// issuer, comparison. The shorter issuer, 7000001, is the first seven digits of the card's
// 70000010, so a comparison by prefix would wrongly accept it.
const Row kRows[] = {
    {"reader fails", cardsim::PostalCard,
     [](FakePcsc& fake, transactionForm&) {
         fake.FailNext(FakePcsc::Call::EstablishContext, platform::pcsc::kNoService);
     },
     rc::kCancelled, kReaderBox, kTransferCaption},
    {"card fails", cardsim::PostalCard,
     [](FakePcsc& fake, transactionForm&) { fake.RemoveCard(FakeCardStack::kReader); },
     rc::kCancelled, kCardBox, kTransferCaption},
    {"no accounts", WithoutAccounts, [](FakePcsc&, transactionForm&) {}, rc::kAccountListUnreadable,
     kNoAccountBox, kOwnCaption},
    {"issuer read refused", cardsim::PostalCard,
     [](FakePcsc& fake, transactionForm&) {
         // The longer prefix picks out the issuer's record, so the account reads before it still
         // succeed. The status word comes back as the result, without a box.
         fake.AnswerNext({0x00, 0xB2, 0x01, 0x04}, {0x6A, 0x83});
     },
     0x6A83, nullptr, nullptr},
    {"other issuer", cardsim::PostalCard,
     [](FakePcsc&, transactionForm& form) { form.IssuerId = "70000011"; }, rc::kOtherCard,
     kOtherCardBox, kOwnCaption},
    {"other account", cardsim::PostalCard,
     [](FakePcsc&, transactionForm& form) { form.OutAccount = "0000076543210985"; }, rc::kOtherCard,
     kOtherCardBox, kOwnCaption},
    {"shorter issuer", cardsim::PostalCard,
     [](FakePcsc&, transactionForm& form) { form.IssuerId = "7000001"; }, rc::kOtherCard,
     kOtherCardBox, kOwnCaption},
    {"all equal", cardsim::PostalCard, [](FakePcsc&, transactionForm&) {}, rc::kOk, nullptr,
     nullptr},
};

}  // namespace

TEST(CardSession, EachCheckAndItsBox) {
    for (const Row& row : kRows) {
        // A new card, clock, recorder and state for each row. The state is declared after the
        // stack, so it closes its session while the fake still exists.
        FakeCardStack stack(row.profile());
        platform::VirtualClock clock;
        platform::ScopedClock useClock{clock};
        MessageBoxRecorder boxes;
        CATMUtility state;
        state.Form.readerName = FakeCardStack::kReaderName;
        state.Form.IssuerId = "70000010";
        state.Form.OutAccount = "0000012345678908";
        // Differs from the card's account, and yet the row with all equal must pass. An account
        // kept from before must not take part in the comparison.
        state.PrimaryAccount = "0000076543210985";  // left by an earlier card
        row.arrange(stack.fake, state.Form);

        TextList accounts;
        // The caption is handed over in Big5, while the box text and caption are compared in
        // UTF-8.
        EXPECT_EQ(commands::OpenCardSession(state, Utf8ToBig5(kOwnCaption), accounts), row.result)
            << row.name;
        if (row.box == nullptr) {
            EXPECT_TRUE(boxes.shown.empty()) << row.name;
        } else {
            // Stops the whole test and not just the row, because the lines below read the first
            // box.
            ASSERT_EQ(boxes.shown.size(), 1u) << row.name;
            EXPECT_EQ(boxes.shown[0].text.ToUtf8(), row.box) << row.name;
            EXPECT_EQ(boxes.shown[0].caption.ToUtf8(), row.caption) << row.name;
            EXPECT_EQ(boxes.shown[0].type, unsigned(MB_OK | MB_ICONWARNING)) << row.name;
        }
        if (row.result == rc::kOk) {
            EXPECT_EQ(accounts, (TextList{"0000012345678908", "0000000012345678"}));
            EXPECT_EQ(state.Form.IssuerAccount, "0000012345678908");
            EXPECT_EQ(stack.fake.OpenCards(), 1u) << "the session stays connected";
        }
        // The refused read must leave the issuer that came with the request and not blank it.
        if (row.result == 0x6A83) {
            EXPECT_EQ(state.Form.IssuerId, "70000010") << "no card value taken";
        }
        // Past the connection the session sleeps exactly once, for 100 milliseconds. The rows that
        // end in kCancelled fail before that point and are left out, as is the card without
        // accounts.
        if (row.profile == cardsim::PostalCard && row.result != rc::kCancelled) {
            EXPECT_EQ(clock.Sleeps(),
                      std::vector<platform::Milliseconds>{platform::Milliseconds(100)})
                << row.name;
        }
    }
}

TEST(CardSession, KeepsTheRecordOfEachAccount) {
    FakeCardStack stack(WithEmptyRecord());
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    MessageBoxRecorder boxes;
    CATMUtility state;
    state.Form.readerName = FakeCardStack::kReaderName;
    state.Form.IssuerId = "81200123";
    state.Form.OutAccount = "0000123456789012";
    TextList accounts;
    std::vector<int> records;
    // The last argument is optional. When given, it receives a record number for each account, in
    // step with the list.
    ASSERT_EQ(commands::OpenCardSession(state, commands::TransferCaption(), accounts, &records), 0);
    EXPECT_EQ(accounts, (TextList{"0000123456789012", "0000987654321098"}));
    // The three records are 3, 4 and 5. Record 4 is empty and is skipped in both lists, so the
    // second account keeps its true number, 5.
    EXPECT_EQ(records, (std::vector<int>{3, 5}));
}

TEST(CardSession, ReloadTakesFile1002AlsoWhenItFails) {
    FakeCardStack stack(cardsim::BankCard());
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    CATMUtility state;
    state.Form.readerName = FakeCardStack::kReaderName;
    ASSERT_EQ(commands::ConnectReader(state), 0);
    ASSERT_EQ(commands::ConnectCard(state, FakeCardStack::kReaderName), 0);
    // A list from another source, put there to show that the reload replaces it and does not add
    // to it.
    state.AgreedAccounts = {"from the page"};

    const TextList entries{"700000120000012345678908", "812003450000555566667777"};
    EXPECT_EQ(commands::ReloadCardAccounts1002(state), 0);
    EXPECT_EQ(state.AgreedAccounts, entries);

    // The last read fails: what was read before it is the list all the same.
    state.AgreedAccounts = {"from the page"};
    // The read of record 8 fails after both entries have been read. The result is the error, but
    // the list already holds the two entries, so a caller must not take an error to mean that the
    // list is unchanged.
    stack.fake.FailTransmit({0x00, 0xB2, 0x08}, platform::pcsc::kRemovedCard);
    EXPECT_EQ(commands::ReloadCardAccounts1002(state), platform::pcsc::kRemovedCard);
    EXPECT_EQ(state.AgreedAccounts, entries);
}

// A card without the file counts as one with no entries: the result is 0, and the old list is
// emptied and not kept.
TEST(CardSession, ReloadOfACardWithoutFile1002EmptiesTheList) {
    FakeCardStack stack;
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    CATMUtility state;
    ASSERT_EQ(commands::ConnectReader(state), 0);
    ASSERT_EQ(commands::ConnectCard(state, FakeCardStack::kReaderName), 0);
    state.AgreedAccounts = {"from the page"};
    EXPECT_EQ(commands::ReloadCardAccounts1002(state), 0);
    EXPECT_TRUE(state.AgreedAccounts.empty());
}
