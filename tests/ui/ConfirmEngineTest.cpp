// The confirm press of the transfer confirmations with the transaction engine's commit, on the
// headless host, a virtual clock and the in-process fake card.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/DebugOutput.h"
#include "cardsim/FinancialCard.h"
#include "confirm/TransferConfirmVariants.h"
#include "reader/IfdReader.h"
#include "session/ResultCodes.h"
#include "support/CustomerClock.h"
#include "support/DevelopmentPeer.h"
#include "support/FakeCardStack.h"
#include "support/HexBytes.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"
#include "window/WindowHost.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kPin = "907153";  // held by no other text of a case
constexpr const char16_t* kMismatchBox = u"登入所使用的卡片與現行卡片不符，請插入正確的卡片";
constexpr const char16_t* kNotInTimeBox =
    u"您未依指示抽拔晶片卡，請按下畫面之確認鍵，依指示重新操作";
constexpr const char16_t* kConnectionBox = u"連線晶片卡失敗，請重新操作";
constexpr const char16_t* kRefusedBox = u"交易資料寫入卡片失敗！請依網頁提示於讀卡機確認各項資料";
// The form's amount "9" with two zeros added behind it and filled with zeros in front to fourteen
// digits. The same text is expected in the record, in the sealed message and, after a commit, in
// form.transAmount.
constexpr const char* kCardAmount = "00000000000900";

// The PIN of the stock profile is replaced, so the form's PIN, the card's PIN and the text
// searched for in the trace are one constant.
cardsim::CardProfile Postal() {
    cardsim::CardProfile profile = cardsim::PostalCard();
    profile.pin = kPin;
    return profile;
}

// The text between the two tags of an element of a message; "(none)" without it.
std::string Element(const std::string& message, const std::string& tag) {
    const std::size_t start = message.find("<" + tag + ">");
    if (start == std::string::npos) {
        return "(none)";
    }
    // Steps over the tag name and its two brackets: for "tsac" found at 10 the text begins at 16.
    const std::size_t from = start + tag.size() + 2;
    // Without a closing tag find gives npos, and substr then takes the rest of the message.
    return message.substr(from, message.find("</" + tag + ">", from) - from);
}

// How the customer works the dialog once it shows.
enum class Presses {
    Once,          // confirm; cancel if the dialog is still open
    Twice,         // confirm, confirm again once the first press is done; then cancel
    TwiceQuickly,  // two confirm clicks queued at once; then cancel
};

// Control 1019 confirms and 1020 cancels. The cancel queued behind the presses ends DoModal when a
// press has left the dialog open, as after a refused write; after a successful press it finds
// nothing to do.
void Press(platform::ScriptedWindow& w, Presses presses) {
    const auto cancel = [](platform::ScriptedWindow& later) { later.Click(1020); };
    w.Click(1019);
    if (presses == Presses::TwiceQuickly) {
        w.Click(1019);
    }
    if (presses != Presses::Twice) {
        w.After(0ms, cancel);
        return;
    }
    // The second click is queued from a callback, so it comes after the first press has been
    // worked off, unlike the two clicks of TwiceQuickly. The cancel is captured by copy because
    // Press has returned by the time the callback runs.
    w.After(0ms, [cancel](platform::ScriptedWindow& later) {
        later.Click(1019);
        later.After(0ms, cancel);
    });
}

// The members depend on their order: the clock exists before it is installed, the stack before the
// two references into it, and the card context goes first on destruction while the fake still
// lives.
class ConfirmCommits : public ::testing::Test {
protected:
    ConfirmCommits() : stack(Postal()), other(cardsim::OtherPostalCard()) {
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_EQ(IFD_ConnectCard(ifd, FakeCardStack::kReaderName), 0);
        form = Form();
        Forget();
    }
    ~ConfirmCommits() override {
        platform::MessageLoop::Current().Queue()->ClearStop();
        fake.RemoveCard(FakeCardStack::kReader);
    }

    // The postal card's customer transfers 9 from the giro account to another postal account.
    transactionForm Form() const {
        transactionForm form;
        form.sessionId = "SESSION-0123456789ABCDEF";
        form.transTime = "20240102030405";
        form.IFD_ID = "ATM00042";
        form.IFDCheckCode = "12345678";
        form.IssuerId = card.Profile().issuerId;
        form.IssuerAccount = card.Profile().accounts.at(0);
        // Entry 1 of the profile's accounts goes with the index text "02" below, so change the two
        // together. A profile with fewer than two accounts makes at() throw.
        form.OutAccount = card.Profile().accounts.at(1);
        form.AccountIndex = "02";
        form.PIN = kPin;
        form.P_CODE = "G004A4";
        form.DADAAccount = "00012345678901";
        form.readerType = "2";
        form.readerName = FakeCardStack::kReaderName;
        form.DepositBank = "7000021";
        form.DepositAccount = "98765432101";
        form.transAmount = "9";
        form.mobileBank = "700";
        form.mobileNo = "0912345678";
        form.mobileName = "Wang";
        return form;
    }

    // Picks the class that belongs to the template: 193 the plain transfer, 218 and 219 the phone
    // transfer, any other number the extended one. The dialog gets pointers to the fixture's form
    // and card context, which is how the tests read the serial number, the TAC and the changed
    // amount from form after DoModal.
    std::unique_ptr<CTransferConfirm> Dialog(UINT templateId) {
        std::unique_ptr<CTransferConfirm> dialog;
        if (templateId == 193) {
            dialog = std::make_unique<CTransFConfirm>();
        } else if (templateId >= 218 && templateId <= 219) {
            dialog = std::make_unique<CTransFConfirmPhone>(templateId);
        } else {
            dialog = std::make_unique<CTransFConfirmEx>(templateId);
        }
        dialog->SetData(&form);
        dialog->CardContext = &ifd;
        return dialog;
    }

    // Call it after the card is connected and before the run to be measured; Writes and the search
    // of the trace then see that run alone.
    void Forget() {
        fake.ClearCalls();
        card.ClearEvents();
        trace.Clear();
    }

    // The records the card was given to write since the last Forget.
    std::vector<cardsim::Bytes> Writes() const {
        std::vector<cardsim::Bytes> records;
        for (const cardsim::Bytes& command : fake.Commands()) {
            // A record command is four header bytes, a length byte, the record and one closing
            // byte, so a 64-byte record makes a command of 70. More than six bytes means at least
            // one byte of record. Commands the card refused are counted as well, since the fake
            // lists what it was sent.
            if (command.size() > 6 && command[0] == 0x00 && command[1] == 0xE2) {
                records.emplace_back(command.begin() + 5, command.end() - 1);
            }
        }
        return records;
    }

    // The card is taken out at 250 ms and put back (the same one, or another) at 2.5 s.
    void PullOutAndPutBack(cardsim::FinancialCard& back) {
        // Both moments count from this call on the virtual clock, so call it just before the
        // dialog runs. The card is captured by reference and must live until it is put back.
        clock.At(clock.Now() + 250ms, [this] { fake.RemoveCard(FakeCardStack::kReader); });
        clock.At(clock.Now() + 2500ms,
                 [this, &back] { fake.InsertCard(FakeCardStack::kReader, back); });
    }

    // The sealed message opened with the development key: its MAC right, the card's serial
    // number and TAC in it.
    std::string Opened(const std::string& sealed) const {
        const auto envelope = DevelopmentPeer().OpenEnvelope(sealed);
        if (!envelope.has_value()) {
            ADD_FAILURE() << "the sealed result does not open";
            return {};
        }
        EXPECT_TRUE(envelope->macRight);
        EXPECT_EQ(Element(envelope->text, "icc_no"), form.SNUM);
        EXPECT_EQ(Element(envelope->text, "tsac"), form.TSAC);
        // An empty TAC would equal an empty element in the comparison above, so it is ruled out
        // separately.
        EXPECT_FALSE(form.TSAC.empty());
        return envelope->text;
    }

    CustomerClock clock;
    platform::ScopedClock useClock{clock};
    FakeCardStack stack;
    FakePcsc& fake = stack.fake;
    cardsim::FinancialCard& card = stack.card;
    cardsim::FinancialCard other;
    platform::DebugCapture trace;
    transactionForm form;
    IfdContext ifd;  // last: it closes its session through the fake
};

TEST_F(ConfirmCommits, ConfirmPressOutcomes) {
    // One row is one run of template 193. arrange runs after the form is filled and the records
    // are cleared, but before the dialog is made; boxes lists the message texts in the order
    // shown.
    struct Case {
        const char* name;
        const char* readerType;
        std::function<void()> arrange;
        Presses presses;
        int result;
        std::vector<CString> boxes;
        std::size_t writes;
        int triesUsed;
        // The form's amount stays "9" unless the card took the record, so a later press starts
        // from the customer's figure.
        const char* amountAfter;
    };
    const Case cases[] = {
        {"PIN on the reader", "2", [] {}, Presses::Once, rc::kOk, {}, 1, 0, kCardAmount},
        {"card pulled out and put back",
         "1",
         [this] { PullOutAndPutBack(card); },
         Presses::Once,
         rc::kOk,
         {},
         1,
         0,
         kCardAmount},
        {"card not pulled out in time",
         "1",
         [] {},
         Presses::Once,
         rc::kCancelled,
         {kNotInTimeBox},
         0,
         0,
         "9"},
        {"reader type 3, card not pulled out in time",
         "3",
         [] {},
         Presses::Once,
         rc::kCancelled,
         {kNotInTimeBox},
         0,
         0,
         "9"},
        {"prompt cannot be shown",
         "1",
         [this] {
             // From the next connect on there is no host to show a window or a box, hence the
             // empty list of boxes. The loop puts the host back after DoModal.
             fake.BeforeNext(FakePcsc::Call::Connect, [] { platform::SetWindowHost(nullptr); });
         },
         Presses::Once,
         IDCANCEL,
         {},
         0,
         0,
         "9"},
        {"reader cannot be had again",
         "1",
         [this] {
             // The failure is armed only when the card is back at 2.5 s, so an earlier request for
             // a context cannot use it up.
             clock.At(clock.Now() + 250ms, [this] { fake.RemoveCard(FakeCardStack::kReader); });
             clock.At(clock.Now() + 2500ms, [this] {
                 fake.InsertCard(FakeCardStack::kReader, card);
                 fake.FailNext(FakePcsc::Call::EstablishContext, -1);
             });
         },
         Presses::Once,
         IDCANCEL,
         {kConnectionBox},
         0,
         0,
         "9"},
        {"another card in the reader",
         "2",
         [this] {
             // The form still holds the issuer data of the first card, so the exchanged card no
             // longer matches it and nothing is written.
             fake.RemoveCard(FakeCardStack::kReader);
             fake.InsertCard(FakeCardStack::kReader, other);
         },
         Presses::Once,
         rc::kCancelled,
         {kMismatchBox},
         0,
         0,
         "9"},
        {"refused write, written on the second press",
         "2",
         [this] {
             // Only the next record command is answered with 69 85; the second press gets the
             // card's own answer. Both count, which gives two writes.
             fake.AnswerNext({0x00, 0xE2}, {0x69, 0x85});
         },
         Presses::Twice,
         rc::kOk,
         {kRefusedBox},
         2,
         0,
         kCardAmount},
        {"refused write, then cancelled",
         "2",
         [this] {
             fake.AnswerNext({0x00, 0xE2}, {0x69, 0x85});
         },
         Presses::Once,
         rc::kCancelled,
         {kRefusedBox},
         1,
         0,
         "9"},
        {"two quick clicks", "2", [] {}, Presses::TwiceQuickly, rc::kOk, {}, 1, 0, kCardAmount},
        // Last: the next right PIN would give the try back.
        {"wrong PIN", "2", [this] { form.PIN = "000000"; }, Presses::Once, 26120, {}, 0, 1, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier row may have left the other card in the reader, so the usual card is put in
        // again and connected before the form is filled.
        fake.RemoveCard(FakeCardStack::kReader);
        fake.InsertCard(FakeCardStack::kReader, card);
        ASSERT_EQ(IFD_ConnectCard(ifd, FakeCardStack::kReaderName), 0);
        form = Form();
        form.readerType = c.readerType;
        // The card keeps its try counter from row to row, so the row compares a difference and not
        // a fixed count.
        const int triesBefore = card.TriesLeft();
        platform::HeadlessHost scripted;
        scripted.OnShow(193, [&c](platform::ScriptedWindow& w) { Press(w, c.presses); });
        Forget();
        c.arrange();
        auto dialog = Dialog(193);
        dialog->RemainingSeconds = 30;
        EXPECT_EQ(dialog->DoModal(), c.result);
        platform::SetWindowHost(&scripted);

        std::vector<CString> boxes;
        for (const platform::ShownMessageBox& box : scripted.MessageBoxes()) {
            boxes.push_back(box.request.text);
        }
        EXPECT_EQ(boxes, c.boxes);
        const std::vector<cardsim::Bytes> writes = Writes();
        ASSERT_EQ(writes.size(), c.writes);
        for (const cardsim::Bytes& record : writes) {
            // Bytes 4 to 17 are the amount. If a refused press had left the converted text in the
            // form, converting it again would turn 900 into 90000 in the second record.
            EXPECT_EQ(std::string(record.begin() + 4, record.begin() + 18), kCardAmount)
                << "the amount as the card takes it, the same on every press";
        }
        EXPECT_EQ(triesBefore - card.TriesLeft(), c.triesUsed);
        EXPECT_EQ(form.transAmount, c.amountAfter);
        if (c.result == rc::kOk) {
            EXPECT_EQ(Element(Opened(dialog->SealedResult), "trns_amount"), kCardAmount);
        } else {
            // A sealed result goes with a commit alone; a cancelled or failed run must leave none
            // for the caller.
            EXPECT_TRUE(dialog->SealedResult.empty());
        }
        EXPECT_EQ(trace.Text().find(kPin), std::string::npos) << "no PIN in the trace";
        platform::MessageLoop::Current().Queue()->ClearStop();
    }
}

// Template and P_CODE together select the operation, seen in the record's length and code and in
// the message's tx_code. The first four bytes are characters: 32 35 38 33 is "2583". The form's
// reader type 2 needs no pulling out, so the card connected by the constructor serves all rows.
TEST_F(ConfirmCommits, EachVariantCommitsThroughItsOperation) {
    struct Case {
        UINT templateId;
        const char* pCode;
        std::size_t recordLength;
        const char* recordCode;  // the first four bytes of the record, as hexadecimal text
        const char* txCode;
    };
    const Case cases[] = {
        {193, "G004A4", 64, "32353833", "2583"},  // Transfer
        {214, "G004A2", 64, "32353833", "2583"},  // Transfer
        {193, "", 80, "32393230", "MSG2920U"},    // BankCodeTransfer, postal to postal
        {218, "P014AL", 64, "32353831", "2581"},  // TransferPhone
        {219, "YEBB11", 80, "32353231", "2521"},  // TransferPhone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.templateId) + " " + c.pCode);
        form = Form();
        form.P_CODE = c.pCode;
        platform::HeadlessHost scripted;
        scripted.OnShow(static_cast<int>(c.templateId),
                        [](platform::ScriptedWindow& w) { Press(w, Presses::Once); });
        Forget();
        // Read before the dialog runs, because the commit is expected to use this serial number.
        const std::uint32_t serial = card.NextSerial();
        auto dialog = Dialog(c.templateId);
        ASSERT_EQ(dialog->DoModal(), rc::kOk);
        const std::vector<cardsim::Bytes> writes = Writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].size(), c.recordLength);
        EXPECT_EQ(HexOf(cardsim::Bytes(writes[0].begin(), writes[0].begin() + 4)), c.recordCode);
        EXPECT_EQ(form.SNUM, cardsim::FinancialCard::SerialText(serial));
        // Computing the TAC again from that serial number and the captured record shows that the
        // form's value belongs to this very write.
        EXPECT_EQ(form.TSAC, HexOf(card.ComputeTac(serial, writes[0])));
        EXPECT_EQ(Element(Opened(dialog->SealedResult), "tx_code"), c.txCode);
        EXPECT_EQ(scripted.ShownTemplates(), std::vector<int>{static_cast<int>(c.templateId)})
            << "no summary of the engine's own";
        EXPECT_TRUE(scripted.MessageBoxes().empty());
    }
}

}  // namespace
