// The confirmation dialogs on the headless host, a virtual clock and the in-process fake of PC/SC
// with a simulated card; the commit is scripted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ApplicationName.h"
#include "base/DebugOutput.h"
#include "cardsim/FinancialCard.h"
#include "confirm/ConfirmTexts.h"
#include "confirm/OlmarAppConfirm.h"
#include "confirm/OlmarFConfirm.h"
#include "confirm/TransferConfirmVariants.h"
#include "protocol/CommandDispatcher.h"
#include "reader/IfdReader.h"
#include "session/ATMUtility.h"
#include "session/ResultCodes.h"
#include "support/CustomerClock.h"
#include "support/FakePcsc.h"
#include "support/QtTestApplication.h"
#include "toolkit/DialogHandlers.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"
#include "window/WindowHost.h"

using namespace std::chrono_literals;

namespace {

// The fake knows the reader by this UTF-16 name, while the IFD calls and the form use the narrow
// one below. Both must spell the same reader, or the connection in the fixture's constructor
// fails.
constexpr const char16_t* kReader = u"Fake Reader 0";
constexpr const char* kReaderName = "Fake Reader 0";
// The box texts are compared whole, line breaks and punctuation included, so a change of wording
// in a dialog has to be made here too.
constexpr const char16_t* kKeyboardBox = u"為避免交易資料遭竄改，\n請使用畫面上的數字鍵盤";
constexpr const char16_t* kMismatchBox = u"登入所使用的卡片與現行卡片不符，請插入正確的卡片";
constexpr const char16_t* kNotInTimeBox =
    u"您未依指示抽拔晶片卡，請按下畫面之確認鍵，依指示重新操作";
constexpr const char16_t* kConnectionBox = u"連線晶片卡失敗，請重新操作";
constexpr const char16_t* kRefusedBox = u"交易資料寫入卡片失敗！請依網頁提示於讀卡機確認各項資料";

using Action = std::function<void(platform::ScriptedWindow&)>;

// The request stays set on the current loop's queue until ClearStop is called. A dialog opened
// before that ends at once with IDCANCEL, so a test that goes on after a stop has to clear it
// first.
void RequestStop() {
    platform::MessageLoop::Current().Queue()->RequestStop();
}

// A record of the postal card's customer transferring 9 to another postal account.
transactionForm PostalForm(const cardsim::FinancialCard& card) {
    // DADAAccount, OutAccount and IssuerAccount hold different numbers, so a text on screen tells
    // which of them a dialog picked. The card's profile must have at least two accounts, as at()
    // throws otherwise.
    transactionForm form;
    form.IssuerId = card.Profile().issuerId;
    form.IssuerAccount = card.Profile().accounts.at(0);
    form.OutAccount = card.Profile().accounts.at(1);
    form.DADAAccount = "00012345678901";
    form.P_CODE = "G004A4";
    form.readerType = "2";
    form.readerName = kReaderName;
    // The dialogs show just the first three digits of the bank: 7000021 with this account appears
    // as 700/ followed by the account.
    form.DepositBank = "7000021";
    form.DepositAccount = "0000098765432101";
    form.DepositAccountName = "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E";  // 王小明
    form.transAmount = "9";
    form.RemarksToYourself = "rent";
    form.RemarksToOtherParty = "thanks";
    form.mobileBank = "700";
    form.mobileNo = "0912345678";
    form.mobileName = "Wang";
    return form;
}

// One call of the scripted commit, as the engine would see it.
struct CommitCall {
    TransferOperation operation;
    std::string amount;
    std::string tacId;
};

class ConfirmDialogs : public ::testing::Test {
protected:
    // The reader and the card must be in the fake before the connection is made. A constructor
    // can't use ASSERT_EQ, which returns from the function, hence EXPECT_EQ. Clearing the trace
    // last leaves each test with only what its own dialogs write.
    ConfirmDialogs() : card(cardsim::PostalCard()), other(cardsim::OtherPostalCard()) {
        fake.AddReader(kReader);
        fake.InsertCard(kReader, card);
        EXPECT_EQ(IFD_ConnectCard(ifd, kReaderName), 0);
        form = PostalForm(card);
        trace.Clear();
    }
    // The message queue outlives the fixture, so a stop left over from one test would end the
    // first dialog of the next.
    ~ConfirmDialogs() override { platform::MessageLoop::Current().Queue()->ClearStop(); }

    // A commit that answers the results in turn (0 once they are used up).
    TransferCommit ScriptedCommit(std::vector<std::int32_t> results) {
        // The position in the script is the number of recorded calls, not a counter of its own.
        // With one result, the first call makes commits.size() 1 and takes results[0]; the second
        // makes it 2, is past the end and gets kOk. A test that runs several dialogs therefore
        // clears commits between them, or the next script starts in the middle.
        return [this, results = std::move(results)](TransferOperation operation, IfdContext&,
                                                    transactionForm& f, std::string& sealed) {
            // The amount and the TAC_ID are copied at the moment of the call, because the dialog
            // may put the form's amount back once a commit has failed.
            commits.push_back({operation, f.transAmount, f.TAC_ID});
            const std::int32_t result =
                commits.size() <= results.size() ? results[commits.size() - 1] : rc::kOk;
            // The sealed text is set only on success, so a SealedResult of "SEALED" shows that the
            // dialog took it from a successful commit.
            if (result == rc::kOk) {
                sealed = "SEALED";
            }
            return result;
        };
    }

    // The dialog of a template with the form, the card and the scripted commit.
    std::unique_ptr<CTransferConfirm> Transfer(UINT templateId,
                                               std::vector<std::int32_t> results = {}) {
        // The order of the tests matters, since the ranges overlap. 223 and everything from 224 up
        // would also pass the test for 218, so they are taken out first. For example, 226 gives
        // CTransFConfirmNameEx, 219 gives CTransFConfirmPhone, and 215 falls through to
        // CTransFConfirmEx.
        std::unique_ptr<CTransferConfirm> dialog;
        if (templateId == 193) {
            dialog = std::make_unique<CTransFConfirm>();
        } else if (templateId == 223) {
            dialog = std::make_unique<CTransFConfirmName>();
        } else if (templateId >= 224) {
            dialog = std::make_unique<CTransFConfirmNameEx>(templateId);
        } else if (templateId >= 218) {
            dialog = std::make_unique<CTransFConfirmPhone>(templateId);
        } else {
            dialog = std::make_unique<CTransFConfirmEx>(templateId);
        }
        // SetData works out the summary texts from the form as it is now, so P_CODE and the
        // accounts must be set before this helper is called. The dialog keeps pointers into the
        // fixture and must not outlive it.
        dialog->SetData(&form);
        dialog->CardContext = &ifd;
        dialog->Commit = ScriptedCommit(std::move(results));
        return dialog;
    }

    std::vector<CString> BoxTexts() const {
        std::vector<CString> texts;
        for (const platform::ShownMessageBox& box : host.MessageBoxes()) {
            texts.push_back(box.request.text);
        }
        return texts;
    }

    // The card is taken out at 250 ms and put back (the same one, or another) at 2.5 s.
    void PullOutAndPutBack(cardsim::FinancialCard& back) {
        clock.At(clock.Now() + 250ms, [this] { fake.RemoveCard(kReader); });
        clock.At(clock.Now() + 2500ms, [this, &back] { fake.InsertCard(kReader, back); });
    }

    CustomerClock clock;
    // A scope guard follows the object it installs, here the clock and below the fake. Members are
    // destroyed in reverse order, so the guard lets go before its object disappears.
    platform::ScopedClock useClock{clock};
    FakePcsc fake;
    platform::ScopedPcsc usePcsc{fake};
    platform::HeadlessHost host;
    platform::DebugCapture trace;
    cardsim::FinancialCard card;
    cardsim::FinancialCard other;
    transactionForm form;
    std::vector<CommitCall> commits;
    IfdContext ifd;  // last: it closes its session through the fake
};

TEST_F(ConfirmDialogs, SummaryTextsFollowTheVariantAndTheProductCode) {
    struct Case {
        UINT templateId;
        const char* pCode;
        const char16_t* from;
    };
    // The paying account depends on the variant and the product code together. G004A4 shows
    // DADAAccount on 193 but OutAccount on 218, and P014AL shows OutAccount on 223 but the card's
    // own account, the one ending in 8908, on 218. G004A4X shows that the code is matched whole
    // and not by its beginning.
    const Case cases[] = {
        {193, "G004A4", u"700/00012345678901"},    {193, "G004A2", u"700/00012345678901"},
        {214, "G004A4X", u"700/0000000012345678"}, {223, "P014AL", u"700/0000000012345678"},
        {224, "G004A2", u"700/00012345678901"},    {218, "P014AL", u"700/0000012345678908"},
        {219, "YEBB11", u"700/0000012345678908"},  {218, "YEBB01", u"700/0000000012345678"},
        {218, "G004A4", u"700/0000000012345678"},
    };
    for (const Case& c : cases) {
        // The code has to be in the form before the dialog is built. The texts are read without
        // opening the dialog, so SetData alone must have filled them.
        form.P_CODE = c.pCode;
        const auto dialog = Transfer(c.templateId);
        // These flags restate which family a template belongs to. A phone variant pays to the
        // mobile number and names the payee, a named one shows the account holder, and 193 and 223
        // are the two that leave out the remarks.
        const bool phone = c.templateId == 218 || c.templateId == 219;
        const bool named = c.templateId == 223 || c.templateId >= 224;
        const bool remarks = c.templateId != 193 && c.templateId != 223;
        EXPECT_EQ(dialog->FromText, c.from) << c.templateId << " " << c.pCode;
        EXPECT_EQ(dialog->ToText, phone ? u"700/0912345678" : u"700/0000098765432101");
        EXPECT_EQ(dialog->AmountText, u"9");
        EXPECT_EQ(dialog->AccountNameText, named ? u"王小明" : u"") << c.templateId;
        EXPECT_EQ(dialog->PayeeNameText, phone ? u"Wang" : u"") << c.templateId;
        EXPECT_EQ(dialog->RemarkSelfText, remarks ? u"rent" : u"") << c.templateId;
        EXPECT_EQ(dialog->RemarkOtherText, remarks ? u"thanks" : u"") << c.templateId;
        EXPECT_EQ(dialog->CardIssuerId, "70000010");
        EXPECT_EQ(dialog->CardAccount, "0000012345678908");
    }
    COLMARFConfirm olmar;
    form.P_CODE = "G004A2";
    olmar.SetData(&form);
    EXPECT_EQ(olmar.FromText, u"700/00012345678901");
    EXPECT_EQ(olmar.ToText, u"700/0000098765432101");
}

TEST_F(ConfirmDialogs, ApplicationAccountIsThePostalAccountUnlessItIsMissing) {
    // An empty account and the exact word null both count as missing and fall back to OutAccount.
    // Anything else is shown as it stands: nullx is not taken for null, and 123 is not padded.
    const std::pair<const char*, const char16_t*> cases[] = {
        {"", u"700/0000000012345678"},
        {"null", u"700/0000000012345678"},
        {"nullx", u"700/nullx"},
        {"123", u"700/123"},
    };
    for (const auto& [account, shown] : cases) {
        form.DADAAccount = account;
        EXPECT_EQ(OlmarAccountText(form), shown) << account;
    }
}

TEST_F(ConfirmDialogs, EachTemplateShowsItsFieldsAndTheCardHintByReaderType) {
    struct Case {
        UINT templateId;
        bool self;   // 1051 shown with the remark to oneself
        bool other;  // 1052 shown with the remark to the other party
        bool name;   // 1087
        bool payee;  // 1083
    };
    const Case cases[] = {
        {193, false, false, false, false}, {214, true, true, false, false},
        {215, false, true, false, false},  {216, true, false, false, false},
        {223, false, false, true, false},  {224, true, true, true, false},
        {225, false, true, true, false},   {226, true, false, true, false},
        {218, true, true, false, true},    {219, false, true, false, true},
    };
    for (const Case& c : cases) {
        for (const char* readerType : {"1", "2", "3"}) {
            form.readerType = readerType;
            // A new host for each combination takes over from the fixture's while it lives, so
            // neither scripts nor recorded boxes carry over from one reader type to the next.
            platform::HeadlessHost scripted;
            scripted.OnShow(static_cast<int>(c.templateId), [&](platform::ScriptedWindow& w) {
                const std::string at = std::to_string(c.templateId) + " type " + readerType;
                EXPECT_EQ(w.Control(1021).image.Width(), 400) << at;
                EXPECT_EQ(w.Control(1022).image.Width(), 400) << at;
                EXPECT_EQ(w.Control(1023).image.Width(), 200) << at;
                EXPECT_EQ(w.Control(1025).colours.text, RGB(255, 0, 0)) << at;
                // The hint is visible for reader type 2 alone. The comparison goes through
                // std::string because two const char pointers would compare addresses, not text.
                EXPECT_EQ(w.IsVisible(1024), readerType == std::string("2")) << at;
                if (readerType == std::string("2")) {
                    EXPECT_EQ(w.Control(1024).colours.text, RGB(255, 0, 0)) << at;
                    EXPECT_EQ(w.Control(1024).colours.background, kConfirmDialogColour) << at;
                }
                EXPECT_EQ(w.Window().colours.background, kConfirmDialogColour) << at;
                // A true flag asks for the field's text to be checked. Of the fields marked false,
                // only 1051 on template 219 is checked for being hidden, further down.
                if (c.self) {
                    EXPECT_EQ(w.Text(1051), u"rent") << at;
                    EXPECT_TRUE(w.IsVisible(1051)) << at;
                }
                if (c.other) {
                    EXPECT_EQ(w.Text(1052), u"thanks") << at;
                }
                if (c.name) {
                    EXPECT_EQ(w.Text(1087), u"王小明") << at;
                }
                if (c.payee) {
                    EXPECT_EQ(w.Text(1083), u"Wang") << at;
                }
                if (c.templateId == 219) {
                    EXPECT_FALSE(w.IsVisible(1051));
                }
                w.Click(1020);
            });
            // Only the script presses 1020, so kCancelled also proves that the script ran and the
            // checks inside it were made.
            EXPECT_EQ(Transfer(c.templateId)->DoModal(), rc::kCancelled) << c.templateId;
        }
    }
}

TEST_F(ConfirmDialogs, TracesNameTheVariant) {
    struct Case {
        UINT templateId;
        const char* init;
        const char* confirm;
    };
    // Templates 215 and 226 announce their own class at opening but confirm under the name
    // CTransFConfirm, whereas 223 and 219 use their own names for both. Some opening texts have no
    // line break, so the confirm text follows them directly on the same line.
    const Case cases[] = {
        {193, "call OnInitDialog In CTransFConfirm", "call BtnConfirm In CTransFConfirm\n"},
        {215, "call OnInitDialog In CTransFConfirmEx\n", "call BtnConfirm In CTransFConfirm\n"},
        {226, "call OnInitDialog In CTransFConfirmNameEx\n", "call BtnConfirm In CTransFConfirm\n"},
        {223, "call OnInitDialog In CTransFConfirmName", "call BtnConfirm In CTransFConfirmName\n"},
        {219, "call OnInitDialog In CTransFConfirmPhone",
         "call BtnConfirm In CTransFConfirmPhone\n"},
    };
    for (const Case& c : cases) {
        trace.Clear();
        host.OnShow(static_cast<int>(c.templateId),
                    [](platform::ScriptedWindow& w) { w.Click(1019); });
        EXPECT_EQ(Transfer(c.templateId)->DoModal(), rc::kOk);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the trace begins with the two texts back to back. Anything written between them fails
        // the test.
        EXPECT_EQ(trace.Text().rfind(std::string(c.init) + c.confirm, 0), 0u) << trace.Text();
    }
}

// Each way of ending a dialog that commits nothing, for every class.
TEST_F(ConfirmDialogs, EndingsWithoutCommit) {
    // The enumerators index the templates array below, in this order: 193, 214, 207, 208. A new
    // kind has to be added at the same place in both.
    enum Kind { Transfer193, Transfer214, Application, Olmar };
    struct Case {
        const char* name;
        Kind kind;
        Action act;
        int result;
    };
    const Action cancel = [](platform::ScriptedWindow& w) { w.Click(1020); };
    const Action close = [](platform::ScriptedWindow& w) { w.Close(); };
    const Action stop = [](platform::ScriptedWindow&) { RequestStop(); };
    const Action cancel2 = [](platform::ScriptedWindow& w) { w.Click(2); };
    const Action ok = [](platform::ScriptedWindow& w) { w.Click(1); };
    // The same ending gives different results by class. Closing the window or stopping the loop
    // yields IDCANCEL from the transfer and application dialogs, but kCancelled from
    // COLMARFConfirm. That dialog also answers kOk to its OK button without committing anything.
    const Case cases[] = {
        {"cancel", Transfer193, cancel, rc::kCancelled},
        {"cancel", Transfer214, cancel, rc::kCancelled},
        {"cancel", Application, cancel, rc::kCancelled},
        {"cancel", Olmar, cancel2, rc::kCancelled},
        {"ok", Olmar, ok, rc::kOk},
        {"close", Transfer193, close, IDCANCEL},
        {"close", Application, close, IDCANCEL},
        {"close", Olmar, close, rc::kCancelled},
        {"stop", Transfer214, stop, IDCANCEL},
        {"stop", Application, stop, IDCANCEL},
        {"stop", Olmar, stop, rc::kCancelled},
    };
    for (const Case& c : cases) {
        platform::HeadlessHost scripted;
        const int templates[] = {193, 214, 207, 208};
        scripted.OnShow(templates[c.kind], c.act);
        const std::string amount = form.transAmount;
        int result = -1;
        if (c.kind == Application) {
            COLMARAppConfirm dialog;
            dialog.SetData(&form);
            dialog.CardContext = &ifd;
            result = static_cast<int>(dialog.DoModal());
        } else if (c.kind == Olmar) {
            COLMARFConfirm dialog;
            dialog.SetData(&form);
            dialog.CardContext = &ifd;
            result = static_cast<int>(dialog.DoModal());
        } else {
            result = static_cast<int>(Transfer(static_cast<UINT>(templates[c.kind]))->DoModal());
        }
        EXPECT_EQ(result, c.result) << c.name << " " << templates[c.kind];
        EXPECT_EQ(form.transAmount, amount);
        // Without this, a stop case would end the following dialog before its script could act.
        // The check after the loop relies on that very behaviour: a stop requested before opening
        // gives IDCANCEL.
        platform::MessageLoop::Current().Queue()->ClearStop();
    }
    EXPECT_TRUE(commits.empty());
    RequestStop();
    EXPECT_EQ(Transfer(193)->DoModal(), IDCANCEL) << "a stop before it opens";
}

// With 5 seconds to go, the label still reads 005 after the first second, then falls by one a
// second to 001 at five seconds and 000 at six. The dialog ends in the second after that, which is
// why the elapsed time must lie between 7 and 8 seconds.
TEST_F(ConfirmDialogs, CountdownEndsWith9950AfterShowingEachSecond) {
    std::vector<CString> shown;
    host.OnShow(193, [&](platform::ScriptedWindow& w) {
        for (int second = 1; second <= 5; ++second) {
            // The extra 10 ms puts the reading just after the tick instead of on it, where the
            // order of the two events would decide the value.
            w.After(std::chrono::milliseconds(second * 1000 + 10),
                    [&](platform::ScriptedWindow& later) { shown.push_back(later.Text(1025)); });
        }
    });
    auto dialog = Transfer(193);
    dialog->RemainingSeconds = 5;
    const auto opened = clock.Now();
    // A window script can't run while the dialog is in its last sleep, so the final 000 is read by
    // a clock event from the host's record of the window.
    clock.At(opened + 6500ms, [&] {  // during the last second's sleep
        const platform::WindowUpdate* window = host.FindShown(193);
        ASSERT_NE(window, nullptr);
        for (const platform::ControlState& control : window->controls) {
            if (control.id == 1025) {
                shown.push_back(control.text);
            }
        }
    });
    EXPECT_EQ(dialog->DoModal(), rc::kCountdownExpired);
    EXPECT_EQ(shown, (std::vector<CString>{u"005", u"004", u"003", u"002", u"001", u"000"}));
    EXPECT_GE(clock.Now() - opened, 7s);
    EXPECT_LT(clock.Now() - opened, 8s);
}

TEST_F(ConfirmDialogs, ApplicationCountsFrom540AndOlmarNeverTimesOut) {
    CString first;
    host.OnShow(207, [&](platform::ScriptedWindow& w) {
        w.After(1010ms, [&](platform::ScriptedWindow& later) {
            first = later.Text(1025);
            later.Click(1020);
        });
    });
    COLMARAppConfirm application;
    application.SetData(&form);
    application.CardContext = &ifd;
    // This value must have no effect. The application dialog sets its own count when it opens, so
    // the label reads 540 after the first second, not 005.
    application.RemainingSeconds = 5;
    EXPECT_EQ(application.DoModal(), rc::kCancelled);
    EXPECT_EQ(first, u"540");

    bool open = false;
    host.OnShow(208, [&](platform::ScriptedWindow& w) {
        // 600 seconds is longer than the 540 of the application dialog, so a shared countdown
        // would have closed this window by now.
        w.After(600s, [&](platform::ScriptedWindow& later) {
            open = later.IsOpen();
            later.Click(2);
        });
    });
    COLMARFConfirm olmar;
    olmar.SetData(&form);
    olmar.CardContext = &ifd;
    EXPECT_EQ(olmar.DoModal(), rc::kCancelled);
    EXPECT_TRUE(open);
}

// The dialogs notice a missing card context at different moments. The transfer dialog and
// COLMARFConfirm end as they open, while COLMARAppConfirm opens normally and ends only when
// confirm is pressed. The shown flag tells the two apart, since the result is IDCANCEL either way.
TEST_F(ConfirmDialogs, NullCardContextEndsWith2) {
    auto transfer = Transfer(193);
    transfer->CardContext = nullptr;
    EXPECT_EQ(transfer->DoModal(), IDCANCEL) << "at opening";

    COLMARFConfirm olmar;
    olmar.SetData(&form);
    EXPECT_EQ(olmar.DoModal(), IDCANCEL) << "at opening";

    bool shown = false;
    host.OnShow(207, [&](platform::ScriptedWindow& w) {
        shown = true;
        w.Click(1019);
    });
    COLMARAppConfirm application;
    application.SetData(&form);
    EXPECT_EQ(application.DoModal(), IDCANCEL) << "on confirm";
    EXPECT_TRUE(shown);
}

// Enter and Escape would normally press a dialog's default and cancel buttons. Here they must
// bring up the box and leave the dialog open, so that the last queued click is what closes it.
TEST_F(ConfirmDialogs, EveryKeyShowsTheKeyboardBoxAndAltPasses) {
    for (const int templateId : {193, 207, 208}) {
        platform::HeadlessHost scripted;
        scripted.OnShow(templateId, [](platform::ScriptedWindow& w) {
            for (const UINT key : {VK_RETURN, VK_ESCAPE, VK_TAB, UINT('5')}) {
                // Each key is queued separately so that the box raised by one is answered before
                // the next key arrives.
                w.After(0ms, [key](platform::ScriptedWindow& later) { later.Key(key); });
            }
            w.After(0ms, [](platform::ScriptedWindow& later) { later.Key('X', true); });
            w.After(0ms, [](platform::ScriptedWindow& later) {
                later.Click(later.TemplateId() == 208 ? 2 : 1020);
            });
        });
        int result = -1;
        if (templateId == 207) {
            COLMARAppConfirm dialog;
            dialog.SetData(&form);
            dialog.CardContext = &ifd;
            result = static_cast<int>(dialog.DoModal());
        } else if (templateId == 208) {
            COLMARFConfirm dialog;
            dialog.SetData(&form);
            dialog.CardContext = &ifd;
            result = static_cast<int>(dialog.DoModal());
        } else {
            result = static_cast<int>(Transfer(193)->DoModal());
        }
        EXPECT_EQ(result, rc::kCancelled) << templateId;
        // Four plain keys give four boxes. The fifth key, X with Alt held, must add none.
        ASSERT_EQ(scripted.MessageBoxes().size(), 4u) << templateId;
        for (const platform::ShownMessageBox& box : scripted.MessageBoxes()) {
            EXPECT_EQ(box.request.text, kKeyboardBox);
            EXPECT_EQ(box.request.caption, u"");
            EXPECT_EQ(box.request.type, MB_OK);
        }
    }
}

// The confirm press of a transfer: the card steps, the commit and what each outcome leaves.
TEST_F(ConfirmDialogs, ConfirmPressWithTheCardInTheReader) {
    host.OnShow(193, [](platform::ScriptedWindow& w) { w.Click(1019); });
    auto dialog = Transfer(193);
    EXPECT_EQ(dialog->DoModal(), rc::kOk);
    EXPECT_EQ(dialog->SealedResult, "SEALED");
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].operation, TransferOperation::Transfer);
    // The amount is turned into a 14-digit number with two decimal places before the commit: 9
    // becomes 900, padded with zeros to 00000000000900.
    EXPECT_EQ(commits[0].amount, "00000000000900");
    EXPECT_EQ(commits[0].tacId, "G004A4");
    EXPECT_EQ(form.transAmount, "00000000000900") << "a committed amount stays in card form";
    EXPECT_TRUE(host.MessageBoxes().empty());
    EXPECT_EQ(std::count(host.ShownTemplates().begin(), host.ShownTemplates().end(), 191), 0)
        << "no card prompt for reader type 2";
    // The trace writes the amount and the receiving account with nothing between them, so the
    // expected text is the two numbers joined.
    EXPECT_NE(trace.Text().find("out account and out amount is:\n00000000000900"
                                "0000098765432101"),
              std::string::npos);
}

TEST_F(ConfirmDialogs, CommitOperationFollowsTheVariantAndTheProductCode) {
    struct Case {
        UINT templateId;
        const char* pCode;
        TransferOperation operation;
    };
    // G004A4X on template 193 goes to BankCodeTransfer, so here too the product code has to match
    // whole. An empty code on 223 takes the same route, and 218 commits as a phone transfer.
    const Case cases[] = {
        {214, "G004A2", TransferOperation::Transfer},
        {193, "G004A4X", TransferOperation::BankCodeTransfer},
        {223, "", TransferOperation::BankCodeTransfer},
        {218, "P014AL", TransferOperation::TransferPhone},
    };
    for (const Case& c : cases) {
        commits.clear();
        // A successful commit leaves the converted amount in the form, so each case starts again
        // from a new one.
        form = PostalForm(card);
        form.P_CODE = c.pCode;
        host.OnShow(static_cast<int>(c.templateId),
                    [](platform::ScriptedWindow& w) { w.Click(1019); });
        EXPECT_EQ(Transfer(c.templateId)->DoModal(), rc::kOk) << c.templateId;
        ASSERT_EQ(commits.size(), 1u);
        EXPECT_EQ(commits[0].operation, c.operation) << c.templateId << " " << c.pCode;
        // Only the plain Transfer operation hands the product code on as TAC_ID. For the other two
        // it is expected to be empty.
        EXPECT_EQ(commits[0].tacId, c.operation == TransferOperation::Transfer ? c.pCode : "");
    }
}

TEST_F(ConfirmDialogs, ConfirmPressOutcomes) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> results;  // of the commit, in turn
        int presses;
        int result;
        std::vector<CString> boxes;
        std::size_t commitCount;
        const char* amountAfter;
    };
    // A malformed card answer is the one failure that shows a box and keeps the dialog open, so a
    // second press can succeed once the script has run out. The other codes end the dialog at
    // once, are returned unchanged and put the amount back to 9.
    const Case cases[] = {
        {"refused then written",
         {rc::kMalformedCardAnswer},
         2,
         rc::kOk,
         {kRefusedBox},
         2,
         "00000000000900"},
        {"wrong PIN", {26120}, 1, 26120, {}, 1, "9"},
        {"thrown", {rc::kException}, 1, rc::kException, {}, 1, "9"},
    };
    for (const Case& c : cases) {
        commits.clear();
        form = PostalForm(card);
        platform::HeadlessHost scripted;
        scripted.OnShow(193, [&c](platform::ScriptedWindow& w) {
            for (int press = 0; press < c.presses; ++press) {
                w.After(0ms, [](platform::ScriptedWindow& later) { later.Click(1019); });
            }
        });
        EXPECT_EQ(Transfer(193, c.results)->DoModal(), c.result) << c.name;
        std::vector<CString> boxes;
        for (const platform::ShownMessageBox& box : scripted.MessageBoxes()) {
            boxes.push_back(box.request.text);
            EXPECT_EQ(box.request.caption, u"");
            EXPECT_EQ(box.request.type, MB_OK | MB_ICONWARNING);
        }
        EXPECT_EQ(boxes, c.boxes) << c.name;
        ASSERT_EQ(commits.size(), c.commitCount) << c.name;
        // After a refusal the second press must start from the original amount or skip the
        // conversion. Converting 00000000000900 again would send a sum a hundred times too large.
        for (const CommitCall& call : commits) {
            EXPECT_EQ(call.amount, "00000000000900") << c.name << ": converted once";
        }
        EXPECT_EQ(form.transAmount, c.amountAfter) << c.name;
    }
}

// Both clicks are made in one go, before the first press has finished its work. The second must be
// dropped, because a repeated commit would mean a repeated transfer.
TEST_F(ConfirmDialogs, TwoQuickClicksCommitOnce) {
    host.OnShow(193, [](platform::ScriptedWindow& w) {
        w.Click(1019);
        w.Click(1019);
    });
    EXPECT_EQ(Transfer(193)->DoModal(), rc::kOk);
    EXPECT_EQ(commits.size(), 1u);
}

TEST_F(ConfirmDialogs, AnotherCardKeepsTheDialogOpenUntilTheRightOneIsBack) {
    fake.RemoveCard(kReader);
    fake.InsertCard(kReader, other);
    host.OnShow(214, [this](platform::ScriptedWindow& w) {
        w.Click(1019);
        // Runs after the mismatch box has been answered. The dialog must still be open with
        // nothing committed, so that swapping the cards and pressing again completes the same
        // transfer.
        w.After(0ms, [this](platform::ScriptedWindow& later) {
            EXPECT_TRUE(commits.empty());
            fake.RemoveCard(kReader);
            fake.InsertCard(kReader, card);
            later.Click(1019);
        });
    });
    EXPECT_EQ(Transfer(214)->DoModal(), rc::kOk);
    ASSERT_EQ(host.MessageBoxes().size(), 1u);
    EXPECT_EQ(host.MessageBoxes()[0].request.text, kMismatchBox);
    EXPECT_EQ(host.MessageBoxes()[0].request.caption, u"轉帳交易");
    EXPECT_EQ(host.MessageBoxes()[0].request.type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(commits.size(), 1u);

    commits.clear();
    form = PostalForm(card);
    // Now the card is the usual one and the form disagrees instead. The check is against the
    // issuer recorded when the transfer began, so this too is a mismatch, and the amount stays as
    // it was typed.
    form.IssuerId = "70000099";  // the transfer began with another issuer
    platform::HeadlessHost scripted;
    scripted.OnShow(193, [](platform::ScriptedWindow& w) {
        w.Click(1019);
        w.After(0ms, [](platform::ScriptedWindow& later) { later.Click(1020); });
    });
    EXPECT_EQ(Transfer(193)->DoModal(), rc::kCancelled);
    EXPECT_TRUE(commits.empty());
    EXPECT_EQ(form.transAmount, "9");
}

TEST_F(ConfirmDialogs, ScreenPinPromptsForTheCardBeforeTheCommit) {
    form.readerType = "1";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int result;
        std::vector<CString> boxes;
        std::size_t commitCount;
    };
    // The two kinds of cancel differ. kCancelled means the press was refused, the dialog stayed
    // open and the script's click on 1020 closed it. IDCANCEL means the press itself ended the
    // dialog, which happens on a stop at the prompt and when the reader can't be connected again.
    const Case cases[] = {
        {"pulled out and put back", [this] { PullOutAndPutBack(card); }, rc::kOk, {}, 1},
        {"another card put back",
         [this] { PullOutAndPutBack(other); },
         rc::kCancelled,
         {kMismatchBox},
         0},
        {"never pulled out", [] {}, rc::kCancelled, {kNotInTimeBox}, 0},
        {"a stop at the prompt",
         [this] { clock.At(clock.Now() + 250ms, RequestStop); },
         IDCANCEL,
         {},
         0},
        {"the reader cannot be had again",
         [this] {
             clock.At(clock.Now() + 250ms, [this] { fake.RemoveCard(kReader); });
             clock.At(clock.Now() + 2500ms, [this] {
                 fake.InsertCard(kReader, card);
                 // The failure is armed only when the card goes back in, so the connection before
                 // the prompt still works and the one after it fails.
                 fake.FailNext(FakePcsc::Call::EstablishContext, -1);
             });
         },
         IDCANCEL,
         {kConnectionBox},
         0},
    };
    for (const Case& c : cases) {
        commits.clear();
        // An earlier case may have taken out the card this context was connected to, so the
        // connection is made again.
        IFD_ConnectCard(ifd, kReaderName);
        platform::HeadlessHost scripted;
        scripted.OnShow(214, [](platform::ScriptedWindow& w) {
            w.Click(1019);
            w.After(0ms, [](platform::ScriptedWindow& later) { later.Click(1020); });
        });
        // The card events are timed from the current clock, so they are scheduled right before the
        // dialog opens.
        c.arrange();
        auto dialog = Transfer(214);
        dialog->RemainingSeconds = 30;
        EXPECT_EQ(dialog->DoModal(), c.result) << c.name;
        std::vector<CString> boxes;
        for (const platform::ShownMessageBox& box : scripted.MessageBoxes()) {
            boxes.push_back(box.request.text);
            // The mismatch box has a caption of its own, while the other boxes in these cases
            // carry the application's name.
            if (box.request.text != kMismatchBox) {
                EXPECT_EQ(box.request.caption, platform::ApplicationName()) << c.name;
            }
        }
        EXPECT_EQ(boxes, c.boxes) << c.name;
        EXPECT_EQ(commits.size(), c.commitCount) << c.name;
        // 191 is the prompt to take out the card and put it back. It must appear once per press,
        // even when the outcome is a refusal.
        EXPECT_EQ(
            std::count(scripted.ShownTemplates().begin(), scripted.ShownTemplates().end(), 191), 1)
            << c.name;
        platform::MessageLoop::Current().Queue()->ClearStop();
    }
}

TEST_F(ConfirmDialogs, APromptThatCannotBeShownEndsWith2AndCommitsNothing) {
    form.readerType = "1";
    // The first connection of the press is the last thing before the prompt opens.
    fake.BeforeNext(FakePcsc::Call::Connect, [] { platform::SetWindowHost(nullptr); });
    host.OnShow(193, [](platform::ScriptedWindow& w) { w.Click(1019); });
    const int result = static_cast<int>(Transfer(193)->DoModal());
    // The host is put back before the checks, so the fixture is whole again whatever they find.
    platform::SetWindowHost(&host);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(commits.empty());
    // A prompt that never opened must not be taken for a card that was pulled out and put back.
    EXPECT_EQ(trace.Text().find("CardInOut successful"), std::string::npos);
    EXPECT_EQ(form.transAmount, "9");
}

// By the time the stop arrives the card may already have answered. The commit's own result has to
// win, or a completed transfer would be reported as cancelled and its sealed data lost.
TEST_F(ConfirmDialogs, AStopDuringTheCommitKeepsItsResult) {
    host.OnShow(193, [](platform::ScriptedWindow& w) { w.Click(1019); });
    auto dialog = Transfer(193);
    dialog->Commit = [](TransferOperation, IfdContext&, transactionForm&, std::string& sealed) {
        RequestStop();
        sealed = "SEALED";
        return rc::kOk;
    };
    EXPECT_EQ(dialog->DoModal(), rc::kOk);
    EXPECT_EQ(dialog->SealedResult, "SEALED");
}

TEST_F(ConfirmDialogs, ApplicationConfirmResetsAndChecksTheCard) {
    struct Case {
        const char* name;
        const char* readerType;
        std::function<void()> arrange;
        int result;
        std::vector<CString> boxes;
    };
    // Reader type 2 goes through without any card movement, while types 1 and 3 require the card
    // to be pulled out in time. The last two cases start with the other card still in the reader,
    // left there by the case before them, yet expect only the box about timing: that failure ends
    // the press before the cards are compared.
    const Case cases[] = {
        {"reader type 2", "2", [] {}, rc::kOk, {}},
        {"re-inserted", "1", [this] { PullOutAndPutBack(card); }, rc::kOk, {}},
        {"another card", "1", [this] { PullOutAndPutBack(other); }, rc::kCancelled, {kMismatchBox}},
        {"never pulled out", "1", [] {}, rc::kCancelled, {kNotInTimeBox}},
        {"reader type 3, never pulled out", "3", [] {}, rc::kCancelled, {kNotInTimeBox}},
    };
    for (const Case& c : cases) {
        IFD_ConnectCard(ifd, kReaderName);
        form.readerType = c.readerType;
        platform::HeadlessHost scripted;
        scripted.OnShow(207, [&c](platform::ScriptedWindow& w) {
            EXPECT_EQ(w.IsVisible(1024), c.readerType == std::string("2")) << c.name;
            // 1067 repeats the ActivityText given to the dialog below.
            EXPECT_EQ(w.Text(1067), u"行動裝置綁定");
            EXPECT_EQ(w.Text(1069), u"");
            EXPECT_EQ(w.Control(1068).image.Width(), 400);
            w.Click(1019);
            w.After(0ms, [](platform::ScriptedWindow& later) { later.Click(1020); });
        });
        c.arrange();
        COLMARAppConfirm dialog;
        dialog.SetData(&form);
        dialog.CardContext = &ifd;
        dialog.ActivityText = u"行動裝置綁定";
        EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
        std::vector<CString> boxes;
        for (const platform::ShownMessageBox& box : scripted.MessageBoxes()) {
            boxes.push_back(box.request.text);
        }
        EXPECT_EQ(boxes, c.boxes) << c.name;
    }
}

TEST_F(ConfirmDialogs, TransOlmarAsksFirstAndItsCancelAnswers8990) {
    // The fixture's own connection is closed first, so the one open card counted at the end can
    // only belong to the command state.
    IFD_Close(ifd);
    CATMUtility state;
    ASSERT_EQ(DispatchCommand(state, "ConnectReader"), "ConnectReader||0");
    ASSERT_EQ(DispatchCommand(state, std::string("ConnectCard||") + kReaderName), "ConnectCard||0");
    // These fields are filled in by hand, in place of the commands that would normally come before
    // this one.
    state.Form.IssuerId = "70000010";
    state.Form.OutAccount = "0000000012345678";
    state.Form.P_CODE = "G004A2";
    state.Form.DADAAccount = "00012345678901";
    host.OnShow(208, [](platform::ScriptedWindow& w) {
        EXPECT_EQ(w.Text(1016), u"700/00012345678901");
        // The receiving side comes from the request, not from the state: bank 8120001 is shortened
        // to 812 and joined to the account. The paying side comes from the DADAAccount set above.
        EXPECT_EQ(w.Text(1018), u"812/1234567890123456");
        EXPECT_EQ(w.Text(1017), u"1500");
        w.Click(2);
    });
    const std::string request =
        "TransOLMAR||TX||G004A2||UP||SESSION||20260101||IFD||CHECK||1234FFFFFFFFFFFF||AGENCY||"
        "8120001||1234567890123456||1500||1";
    // Cancelling is answered with 8990 and an empty last field. As 208 is the only template shown,
    // the command asks for confirmation before it opens any other dialog.
    EXPECT_EQ(DispatchCommand(state, request), "TransOLMAR||8990||");
    EXPECT_EQ(host.ShownTemplates(), std::vector<int>{208});
    EXPECT_EQ(fake.OpenCards(), 1u) << "the card stays connected";
}

}  // namespace
