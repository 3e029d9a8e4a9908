/*
 * Checks modal runs that are repeated, nested or changed from within their own notifications. The
 * shared test dialog serves for pasting; LayerDialog serves for the rest and records its openings,
 * edit changes and timer ticks in public fields, which outlive its windows and are read after
 * DoModal. Its OnInitDialog runs before the host's script for the same window, so a script finds
 * the list filled and the opening already counted. The fields that steer a run, inner and timed,
 * are set before DoModal.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "base/Clock.h"
#include "support/HeadlessDialogTest.h"
#include "support/TestDialog.h"
#include "window/HeadlessHost.h"

using namespace std::chrono_literals;
using platform::ScriptedWindow;

namespace {

// Scripts are registered by template id, so LayerDialog has one of its own here, next to that of
// the shared test dialog.
constexpr int kTemplateId = 9002;
constexpr int kList = 100;
constexpr int kEdit = 101;
constexpr int kOpen = 102;

using enum platform::ControlKind;
using namespace platform::dlg;

constexpr platform::ControlTemplate kControls[] = {
    {kList, ListView, u"", 5, 5, 100, 50, SingleSelection},
    {kEdit, Edit, u"", 5, 60, 80, 12, AutoHScroll},
    {kOpen, Button, u"開啟", 5, 80, 30, 14},
    {IDCANCEL, Button, u"取消", 40, 80, 30, 14},
};
constexpr platform::DialogTemplate kTemplate{
    kTemplateId, u"層", {u"新細明體", 12}, 120, 100, Caption | ModalFrame, kControls};

// A dialog that keeps its edit to a few characters from within the edit's own change
// notification, sets its list's extended styles when it opens, and opens another dialog from a
// button with its own timer stopped meanwhile.
class LayerDialog : public CDialog {
public:
    LayerDialog() : CDialog(kTemplate) {
        // The handlers hold this, so the dialog has to stay at its address for as long as it can
        // receive messages.
        MapCommand(kOpen, [this] { OnOpen(); });
        MapNotify(EN_CHANGE, kEdit, [this] { OnChange(); });
    }

    // Not owned. A test that clicks kOpen sets it first, because OnOpen calls it directly.
    LayerDialog* inner = nullptr;
    // Decides about the timer at opening; OnOpen starts the timer in either case once the inner
    // dialog has ended.
    bool timed = false;
    int openings = 0;
    int changes = 0;
    // Absolute clock times; a test subtracts the time of opening to compare them.
    std::vector<platform::Milliseconds> ticks;
    CEdit edit;
    CListCtrl list;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kList, list);
        DDX_Control(dx, kEdit, edit);
    }
    BOOL OnInitDialog() override {
        // The base call comes first because it runs DoDataExchange, and list must be attached to
        // its control before columns and items go in.
        CDialog::OnInitDialog();
        ++openings;
        list.InsertColumn(0, u"帳號", LVCFMT_LEFT, 80);
        list.InsertItem(0, u"700");
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        if (timed) {
            SetTimer(1, 1000);
        }
        return TRUE;
    }
    void OnTimer(UINT_PTR /*id*/) override { ticks.push_back(platform::CurrentClock().Now()); }

private:
    static constexpr int kKeep = 3;

    void OnOpen() {
        // The outer dialog's timers go on firing while a modal run inside one of its handlers
        // blocks, so the timer is stopped first. Starting it again afterwards begins a full new
        // second instead of resuming the old one.
        KillTimer(1);
        inner->DoModal();
        SetTimer(1, 1000);
    }
    void OnChange() {
        ++changes;
        CString text = edit.GetWindowText();
        if (text.GetLength() > kKeep) {
            text.Delete(text.GetLength() - 1);
            // Setting the text sends EN_CHANGE before the call returns, so OnChange runs within
            // itself, one character shorter at each level. "abcdef" goes to 5, 4 and then 3
            // characters, where the innermost level stops. This must stay the last step:
            // afterwards the local text is out of date.
            edit.SetWindowText(text);
        }
    }
};

class DialogRuns : public HeadlessDialogTest {
protected:
    LayerDialog layer;
};

TEST_F(DialogRuns, PasteIsOneEditUpToTheLimit) {
    dialog.countdown = -1;
    Script([](ScriptedWindow& window) {
        window.Paste(test_dialog::kEdit, u"ab");
        // The edit takes five characters, so "cdefg" after "ab" is cut to "cde". The two
        // characters left over raise maxTextCount once for the whole paste, where typed characters
        // would raise it one by one.
        window.Paste(test_dialog::kEdit, u"cdefg");
        window.After(0ms, [](ScriptedWindow& w) {
            EXPECT_EQ(w.Text(test_dialog::kEdit), u"abcde");
            w.Key(VK_ESCAPE);
        });
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The first, empty entry comes from the data exchange at opening.
    EXPECT_EQ(dialog.editChanges, (std::vector<CString>{u"", u"ab", u"abcde"}));
    EXPECT_EQ(dialog.maxTextCount, 1);
}

TEST_F(DialogRuns, PasteIsAKeyForTheKeyFilter) {
    dialog.countdown = -1;
    dialog.refuseKeys = true;
    Script([](ScriptedWindow& window) {
        window.Paste(test_dialog::kEdit, u"12");
        // Closed with a click because refuseKeys would catch Escape too.
        window.After(0ms, [](ScriptedWindow& w) { w.Click(IDCANCEL); });
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(host.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialog.editChanges, std::vector<CString>{u""});
}

TEST_F(DialogRuns, SetWindowTextWithinTheEditsOwnChangeNotification) {
    host.OnShow(kTemplateId, [](ScriptedWindow& window) {
        window.Paste(kEdit, u"abcdef");
        window.After(0ms, [](ScriptedWindow& w) {
            EXPECT_EQ(w.Text(kEdit), u"abc");
            // The edit holds "abcx" for a moment before OnChange takes the last character off
            // again.
            w.Type(kEdit, u"x");
            w.After(0ms, [](ScriptedWindow& later) {
                EXPECT_EQ(later.Text(kEdit), u"abc");
                later.Click(IDCANCEL);
            });
        });
    });
    EXPECT_EQ(layer.DoModal(), IDCANCEL);
    // The paste, three shortenings, the typed key and its shortening.
    EXPECT_EQ(layer.changes, 6);
}

TEST_F(DialogRuns, ListExtendedStylesAreInTheModel) {
    std::uint32_t shown = 0;
    host.OnShow(kTemplateId, [&](ScriptedWindow& window) {
        // Copied out while the dialog is open, since the control's state belongs to the window and
        // not to the dialog object.
        shown = window.Control(kList).extendedStyle;
        window.Click(IDCANCEL);
    });
    EXPECT_EQ(layer.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
}

TEST_F(DialogRuns, OneObjectRunsModallyTwiceInFreshWindows) {
    std::vector<platform::WindowId> windows;
    std::vector<CString> texts;
    host.OnShow(kTemplateId, [&](ScriptedWindow& window) {
        windows.push_back(window.Id());
        texts.push_back(window.Text(kEdit));
        window.Type(kEdit, u"ab");
        window.After(0ms, [](ScriptedWindow& w) { w.Click(IDCANCEL); });
    });
    EXPECT_EQ(layer.DoModal(), IDCANCEL);
    EXPECT_EQ(layer.DoModal(), IDCANCEL);
    EXPECT_EQ(layer.openings, 2);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_NE(windows[0], windows[1]);
    EXPECT_EQ(texts, (std::vector<CString>{u"", u""}));  // the first run's text went with it
    // Two typed characters in each of the two runs. They stay below the three that OnChange keeps,
    // so no shortening adds to the count.
    EXPECT_EQ(layer.changes, 4);
}

TEST_F(DialogRuns, ModalFromAButtonWithTheOuterTimerStoppedAndRestarted) {
    LayerDialog inner;
    layer.inner = &inner;
    layer.timed = true;
    host.OnShow(kTemplateId, [&](ScriptedWindow& window) {
        // Both dialogs use the same template, so this one script runs for each of them. The outer
        // window comes first, while inner.openings is still 0; at the second call the inner dialog
        // has counted its own opening.
        if (inner.openings == 1) {
            window.After(5s, [](ScriptedWindow& w) { w.Key(VK_ESCAPE); });  // the inner one
            return;
        }
        window.After(2500ms, [](ScriptedWindow& w) { w.Click(kOpen); });
        // Counted from the outer dialog's opening, so it leaves 2.5 s after the inner dialog's
        // end, enough for two more ticks.
        window.After(10s, [](ScriptedWindow& w) { w.Click(IDCANCEL); });
    });
    const platform::Milliseconds opened = clock.Now();
    EXPECT_EQ(layer.DoModal(), IDCANCEL);
    std::vector<platform::Milliseconds> ticks;
    for (const platform::Milliseconds tick : layer.ticks) {
        // Taken relative to the opening, so the expected times hold whatever the clock read at the
        // start.
        ticks.push_back(tick - opened);
    }
    // None while the inner dialog ran (2.5 s to 7.5 s); then from its end on.
    EXPECT_EQ(ticks, (std::vector<platform::Milliseconds>{1000ms, 2000ms, 8500ms, 9500ms}));
    EXPECT_EQ(inner.openings, 1);
}

}  // namespace
