/*
 * Drives the alert box (template 222), the remark dialog (212) and the transfer summary (190)
 * through a headless host, and checks the remark character rules and texts directly. A script
 * registered for a template id runs when that dialog shows, reads its controls and ends it; the
 * result of DoModal is compared afterwards. ExpectEndings repeats this for a table of ways to
 * leave a dialog. Stop requests sit on the shared message loop and have to be cleared before the
 * next dialog runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

#include "base/Clock.h"
#include "resources/StringTable.h"
#include "toolkit/AlertBox.h"
#include "toolkit/MemoDialog.h"
#include "toolkit/RemarkCharacters.h"
#include "toolkit/TransferSummaryDialog.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"

namespace {

using namespace std::chrono_literals;

using Action = std::function<void(platform::ScriptedWindow&)>;

// One way to leave a dialog and the DoModal result it must give.
struct Ending {
    const char* name;
    Action act;
    int result;
};

const Action kClickOk = [](platform::ScriptedWindow& w) { w.Click(IDOK); };
const Action kClickCancel = [](platform::ScriptedWindow& w) { w.Click(IDCANCEL); };
const Action kEnter = [](platform::ScriptedWindow& w) { w.Key(VK_RETURN); };
const Action kEscape = [](platform::ScriptedWindow& w) { w.Key(VK_ESCAPE); };
const Action kClose = [](platform::ScriptedWindow& w) { w.Close(); };
// Goes to the message loop and not to the window, so the dialog has to end because its loop was
// stopped.
const Action kStop = [](platform::ScriptedWindow&) {
    platform::MessageLoop::Current().Queue()->RequestStop();
};

// Members are destroyed in reverse order, so the clock outlives the guard that refers to it.
class SmallDialogs : public ::testing::Test {
protected:
    ~SmallDialogs() override { platform::MessageLoop::Current().Queue()->ClearStop(); }

    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    platform::HeadlessHost host;
};

// Runs the dialog once for each ending and checks its result.
template <class Dialog>
void ExpectEndings(int templateId, std::span<const Ending> endings) {
    for (const Ending& ending : endings) {
        // A fresh host for each ending carries over no script and no recorded message box.
        platform::HeadlessHost scripted;
        scripted.OnShow(templateId, ending.act);
        Dialog dialog;
        EXPECT_EQ(dialog.DoModal(), ending.result) << ending.name;
        // Without this, a stop requested by one ending would still be pending for the next dialog.
        platform::MessageLoop::Current().Queue()->ClearStop();
    }
}

TEST_F(SmallDialogs, AlertBoxShowsItsDefaultsWithARedTitle) {
    host.OnShow(222, [](platform::ScriptedWindow& window) {
        EXPECT_EQ(window.Window().caption, u"");
        EXPECT_EQ(window.Text(1087), u"請勿依他人指示操作");
        EXPECT_EQ(window.Control(1087).colours.text, RGB(255, 0, 0));
        EXPECT_EQ(window.Control(1087).colours.background, GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(window.Text(1086),
                  u"本頁面為轉帳服務，無身分驗證功能。警政署統計，每日受詐騙金額近3億元，"
                  u"聽到穩賺不賠或保證獲利，請慎防詐騙！");
        EXPECT_EQ(window.Control(1086).colours.text, RGB(0, 0, 0));
        EXPECT_EQ(window.Text(IDOK), u"確認(Y)");
        EXPECT_EQ(window.Text(IDCANCEL), u"取消(N)");
        window.Click(IDOK);
    });
    AlertBox box;
    EXPECT_EQ(box.DoModal(), IDOK);
}

TEST_F(SmallDialogs, AlertBoxSettersReplaceAllFourTexts) {
    host.OnShow(222, [](platform::ScriptedWindow& window) {
        EXPECT_EQ(window.Text(1087), u"提示訊息");
        EXPECT_EQ(window.Text(1086), u"請注意!如您正聽從他人指示操作，可能遭受詐騙。");
        EXPECT_EQ(window.Text(IDOK), u"繼續交易");
        EXPECT_EQ(window.Text(IDCANCEL), u"取消交易");
        // The title stays red when its text is replaced.
        EXPECT_EQ(window.Control(1087).colours.text, RGB(255, 0, 0));
        window.Click(IDCANCEL);
    });
    AlertBox box;
    box.SetTitle(u"提示訊息");
    box.SetMessage(u"請注意!如您正聽從他人指示操作，可能遭受詐騙。");
    box.SetOkText(u"繼續交易");
    box.SetCancelText(u"取消交易");
    EXPECT_EQ(box.DoModal(), IDCANCEL);
}

TEST_F(SmallDialogs, AlertBoxGoesOnOnlyOnItsOkButtonOrEnter) {
    // Enter counts as OK, while Esc, closing and a stop count as a refusal, so dismissing the box
    // does not continue the transfer.
    const Ending endings[] = {{"button 1", kClickOk, IDOK},         {"Enter", kEnter, IDOK},
                              {"button 2", kClickCancel, IDCANCEL}, {"Esc", kEscape, IDCANCEL},
                              {"close", kClose, IDCANCEL},          {"stop", kStop, IDCANCEL}};
    ExpectEndings<AlertBox>(222, endings);
}

TEST_F(SmallDialogs, MemoDialogOpensWithTheCallersTextsAndTakesFifteenCharacters) {
    host.OnShow(212, [](platform::ScriptedWindow& window) {
        EXPECT_EQ(window.Window().caption, u"請輸入附言(給對方) Remarks To Other Party");
        EXPECT_EQ(window.Text(1079), u"附言(給對方) Remarks To Other Party");
        EXPECT_EQ(window.Text(1076), u"舊");
        EXPECT_EQ(window.FocusId(), 1076);
        window.Type(1076, u"abcdefghijklmnop");  // a sixteenth character does not enter
        window.After(0ms, [](platform::ScriptedWindow& typed) {
            // The old character takes one of the fifteen places, so fourteen of the sixteen typed
            // letters fit and o and p are dropped. The limit counts characters, not bytes in code
            // page 950.
            EXPECT_EQ(typed.Text(1076), u"舊abcdefghijklmn");
            typed.Key(VK_RETURN);
        });
    });
    CMemoDialog memo;
    // The window caption goes first and the label above the field second, hence 104 before 103.
    memo.SetTexts(resources::LoadString(104), resources::LoadString(103));
    memo.MemoText = u"舊";
    EXPECT_EQ(memo.DoModal(), IDOK);
    EXPECT_EQ(memo.MemoText, u"舊abcdefghijklmn");
}

TEST_F(SmallDialogs, MemoDialogRefusesForbiddenAndUnrepresentableCharactersAndStaysOpen) {
    // Spaces, commas and brackets are refused in both plain and full width. The last two strings
    // fail for another reason: é and the emoji do not exist in code page 950.
    const CString refused[] = {
        u"ab 12",         u"a,b",     u"中文\uFF0C", u"中\u3000文", u"[x]",
        u"\uFF3Bx\uFF3D", u"\uFF02x", u"\u33D5",     u"caf\u00E9",  u"\U0001F600",
    };
    for (const CString& remark : refused) {
        platform::HeadlessHost scripted;
        // Starts false, so the test also fails if the later check does not run. The cancel result
        // alone would not show that the dialog survived the OK click.
        bool stayedOpen = false;
        scripted.OnShow(212, [&stayedOpen](platform::ScriptedWindow& window) {
            window.Click(IDOK);
            window.After(0ms, [&stayedOpen](platform::ScriptedWindow& after) {
                stayedOpen = after.IsOpen();
                after.Click(IDCANCEL);
            });
        });
        CMemoDialog memo;
        memo.MemoText = remark;
        EXPECT_EQ(memo.DoModal(), IDCANCEL) << remark.ToUtf8();
        EXPECT_TRUE(stayedOpen) << remark.ToUtf8();
        // Ends the test on a wrong count, because the next line takes the first box.
        ASSERT_EQ(scripted.MessageBoxes().size(), 1u) << remark.ToUtf8();
        const platform::MessageBoxRequest& box = scripted.MessageBoxes()[0].request;
        EXPECT_EQ(box.text, u"附言欄位只允許輸入中英文及數字, 請重新輸入");
        EXPECT_EQ(box.caption, u"附言");
        EXPECT_EQ(box.type, MB_OK | MB_ICONWARNING);
    }
}

TEST_F(SmallDialogs, MemoDialogAcceptsLettersDigitsAndChineseAndAnEmptyRemark) {
    // Full-width letters and digits pass like plain ones, and an empty remark is a valid answer.
    for (const CString& remark :
         {CString(u"中文abc123"), CString(u"\uFF21\uFF22\uFF11"), CString()}) {
        platform::HeadlessHost scripted;
        scripted.OnShow(212, kClickOk);
        CMemoDialog memo;
        memo.MemoText = remark;
        EXPECT_EQ(memo.DoModal(), IDOK) << remark.ToUtf8();
        EXPECT_EQ(memo.MemoText, remark);
        EXPECT_TRUE(scripted.MessageBoxes().empty());
    }
}

TEST_F(SmallDialogs, MemoDialogCancelsOnItsButtonEscAndClose) {
    const Ending endings[] = {{"button 2", kClickCancel, IDCANCEL},
                              {"Esc", kEscape, IDCANCEL},
                              {"close", kClose, IDCANCEL}};
    ExpectEndings<CMemoDialog>(212, endings);
}

TEST(RemarkCharacters, TheForbiddenSet) {
    EXPECT_EQ(ForbiddenCharCount(), 209);
    struct Case {
        std::u16string text;
        bool forbidden;
    };
    // One forbidden character anywhere is enough, and an empty string has none. Width does not
    // decide: full-width letters and digits pass while full-width punctuation fails.
    const Case cases[] = {
        {u"ab 12", true},   {u"中文abc123", false},
        {u"\uFF0C", true},  {u"\u3000", true},
        {u"\u3001", true},  {u"\u33D5", true},
        {u"\uFF3B", true},  {u"\uFF3D", true},
        {u"\uFF02", true},  {u"\uFF10\uFF11", false},
        {u"\uFF21", false}, {u"~", true},
        {u"@", true},       {u"`", true},
        {u"_", true},       {u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContainsForbiddenChar(c.text), c.forbidden) << CString(c.text).ToUtf8();
    }
    // A separate condition from the forbidden set: the text must also be expressible in code page
    // 950.
    EXPECT_TRUE(FitsCodePage950(u"中文abc123\uFF11"));
    EXPECT_FALSE(FitsCodePage950(u"caf\u00E9"));
    EXPECT_FALSE(FitsCodePage950(u"\U0001F600"));
}

TEST(StringTable, RemarkTexts) {
    EXPECT_EQ(resources::LoadString(103), u"附言(給對方) Remarks To Other Party");
    EXPECT_EQ(resources::LoadString(104), u"請輸入附言(給對方) Remarks To Other Party");
    EXPECT_EQ(resources::LoadString(105), u"附言(給自己) Remarks To Yourself");
    EXPECT_EQ(resources::LoadString(106), u"請輸入附言(給自己) Remarks To Yourself");
    // An id without a text gives an empty string.
    EXPECT_TRUE(resources::LoadString(99).empty());
}

TEST_F(SmallDialogs, TransferSummaryShowsTheTransferReadOnly) {
    host.OnShow(190, [](platform::ScriptedWindow& window) {
        EXPECT_EQ(window.Window().caption, u"轉出資料確認");
        EXPECT_EQ(window.Window().style & platform::dlg::SystemMenu, 0u);
        // The ids do not follow the transfer's order: 1017, between the two account fields, is the
        // amount.
        for (const auto& [id, text] :
             {std::pair{1016, u"00012345678901"}, std::pair{1018, u"70000098765432"},
              std::pair{1017, u"1,000"}}) {
            EXPECT_EQ(window.Text(id), text);
            EXPECT_TRUE(window.Control(id).readOnly);
        }
        // The usual ids are swapped here: button 1, IDOK, cancels and button 2, IDCANCEL,
        // confirms.
        EXPECT_EQ(window.Text(1), u"取消 (N)");
        EXPECT_EQ(window.Text(2), u"確定 (Y)");
        window.Click(2);
    });
    CATM_Trans_Dlg summary;
    summary.FromText = u"00012345678901";
    summary.ToText = u"70000098765432";
    summary.AmountText = u"1,000";
    EXPECT_EQ(summary.DoModal(), CATM_Trans_Dlg::kConfirmed);
}

TEST_F(SmallDialogs, TransferSummaryGoesOnOnlyOnItsConfirmButton) {
    // kClickCancel clicks id 2 and therefore confirms, while kClickOk refuses. Esc is the delicate
    // row: a Windows dialog turns it into IDCANCEL by default, which is the confirm button's id
    // here, and yet it must refuse.
    const Ending endings[] = {{"確定 (Y)", kClickCancel, CATM_Trans_Dlg::kConfirmed},
                              {"取消 (N)", kClickOk, CATM_Trans_Dlg::kRefused},
                              {"Enter", kEnter, CATM_Trans_Dlg::kRefused},
                              {"Esc", kEscape, CATM_Trans_Dlg::kRefused},
                              {"close", kClose, CATM_Trans_Dlg::kRefused},
                              {"stop", kStop, CATM_Trans_Dlg::kRefused}};
    ExpectEndings<CATM_Trans_Dlg>(190, endings);
    // A stop asked for before it opens: not shown, not confirmed.
    platform::MessageLoop::Current().Queue()->RequestStop();
    CATM_Trans_Dlg summary;
    // Compared by inequality because the rule is just that a dialog stopped beforehand cannot
    // count as confirmed.
    EXPECT_NE(summary.DoModal(), CATM_Trans_Dlg::kConfirmed);
}

// Uses TEST because the fixture would create a host. Without one DoModal returns -1, which is
// neither IDOK nor IDCANCEL, so it cannot be mistaken for a user's answer.
TEST(SmallDialogsWithoutAHost, NoneIsShown) {
    AlertBox alert;
    CMemoDialog memo;
    CATM_Trans_Dlg summary;
    EXPECT_EQ(alert.DoModal(), -1);
    EXPECT_EQ(memo.DoModal(), -1);
    EXPECT_EQ(summary.DoModal(), -1);
}

}  // namespace
