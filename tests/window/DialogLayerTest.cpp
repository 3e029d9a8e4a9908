/*
 * Runs the test dialog on a host without a screen and checks what DoModal returns, what the dialog
 * received and what the host showed. A test first registers its script with Script or OnMessageBox
 * and then calls DoModal, which plays the script and blocks until the dialog ends, so the
 * expectations after it see the finished run. Input given in a script step is handled after that
 * step returns, so whatever depends on it is put off with After. Time is virtual here, and waits
 * of minutes cost nothing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "base/ApplicationName.h"
#include "base/Clock.h"
#include "support/HeadlessDialogTest.h"
#include "support/TestDialog.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"
#include "window/TemplateSource.h"

using namespace std::chrono_literals;
using platform::ScriptedWindow;
using test_dialog::TestDialog;

namespace {

// Compared as a whole, line break included, so a new wording in the dialog has to be made here
// too.
const CString kRefusal = u"為避免交易資料遭竄改，\n請使用畫面上的數字鍵盤";

// Presses the keys one after the other, each once the one before it has been handled.
void PressInTurn(ScriptedWindow& window, std::vector<std::pair<UINT, bool>> keys) {
    if (keys.empty()) {
        return;
    }
    // The second value marks a system key: {'X', true} arrives as WM_SYSKEYDOWN, {'1', false} as
    // WM_KEYDOWN.
    window.Key(keys.front().first, keys.front().second);
    keys.erase(keys.begin());
    // The remaining keys are captured by value because this call's own list is gone when the step
    // runs. The chain ends at the empty list.
    window.After(0ms, [keys](ScriptedWindow& w) { PressInTurn(w, keys); });
}

class DialogLayer : public HeadlessDialogTest {};

TEST_F(DialogLayer, ClickReachesTheCommandAndEndsWithItsResult) {
    // Differs from the other results used in these tests (0, 8990, 9950, IDCANCEL), so it can be
    // told apart from any of them.
    dialog.confirmResult = 0x6620;
    Script([](ScriptedWindow& window) { window.Click(test_dialog::kConfirm); });
    EXPECT_EQ(dialog.DoModal(), 0x6620);
    EXPECT_EQ(dialog.commands, std::vector<int>{test_dialog::kConfirm});
    EXPECT_EQ(host.ShownTemplates(), std::vector<int>{test_dialog::kTemplateId});
}

TEST_F(DialogLayer, CountdownEndsWith9950InVirtualTime) {
    CString shownAfterOneSecond;
    CString shownAtTheLastSecond;
    Script([&](ScriptedWindow& window) {
        // Both samples lie half a second away from a tick, so neither depends on the order of two
        // events due at the same moment. Tick n shows 541 - n: after 1.5 s one tick has run and
        // the label reads 540, after 540.5 s it is 540 ticks and 001.
        window.After(1500ms, [&](ScriptedWindow& w) {
            shownAfterOneSecond = w.Text(test_dialog::kCountdown);
        });
        window.After(540500ms, [&](ScriptedWindow& w) {
            shownAtTheLastSecond = w.Text(test_dialog::kCountdown);
        });
    });
    EXPECT_EQ(dialog.DoModal(), 9950);
    EXPECT_EQ(shownAfterOneSecond, u"540");
    EXPECT_EQ(shownAtTheLastSecond, u"001");
    // 541 ticks, the last one showing "000" and sleeping a second.
    EXPECT_EQ(clock.Now(), 542000ms);
    // The sleep moves the virtual clock as well: 541000 ms of ticks and 1000 ms of sleep make the
    // 542000 ms above.
    EXPECT_EQ(clock.Sleeps(), std::vector<platform::Milliseconds>{1000ms});
}

TEST_F(DialogLayer, RefusedKeysShowTheBoxAndNeverReachTheControl) {
    dialog.refuseKeys = true;
    // The short countdown is what ends this run, since Enter and Escape are refused like the other
    // keys.
    dialog.countdown = 3;
    // Input to a window behind an open box is dropped, so each key waits for the box before it.
    Script([](ScriptedWindow& window) {
        window.Focus(test_dialog::kEdit);
        PressInTurn(
            window,
            {{'1', false}, {'2', false}, {'X', true}, {VK_RETURN, false}, {VK_ESCAPE, false}});
    });
    EXPECT_EQ(dialog.DoModal(), 9950);
    // Asserted before the loop, which would pass without checking anything if no box had opened.
    ASSERT_EQ(host.MessageBoxes().size(), 4U);
    for (const auto& box : host.MessageBoxes()) {
        EXPECT_EQ(box.request.text, kRefusal);
        EXPECT_EQ(box.request.caption, u"") << "an empty caption stays empty";
        EXPECT_EQ(box.request.type, MB_OK);
        EXPECT_EQ(box.ownerTemplate, test_dialog::kTemplateId);
    }
    // Only the data exchange of OnInitDialog changed the edit.
    EXPECT_EQ(dialog.editChanges, std::vector<CString>{CString()});
    EXPECT_TRUE(dialog.commands.empty());
    ASSERT_EQ(dialog.keys.size(), 5U);
    EXPECT_EQ(dialog.keys[0].message, WM_KEYDOWN);
    EXPECT_EQ(dialog.keys[0].wParam, WPARAM{'1'});
    EXPECT_EQ(dialog.keys[2].message, WM_SYSKEYDOWN);
}

TEST_F(DialogLayer, EnterEscapeAndCloseAreRoutedAsCommands) {
    // When close is set the window is closed instead and key is not used.
    struct Case {
        UINT key;
        bool close;
        int expected;
    };
    for (const Case& c :
         {Case{VK_RETURN, false, 0}, Case{VK_ESCAPE, false, IDCANCEL}, Case{0, true, IDCANCEL}}) {
        // A host and a dialog of its own for each case, so nothing recorded in one run carries
        // over into the next.
        platform::HeadlessHost local;
        TestDialog run;
        // With -1 the countdown does not end the run, which leaves that to the scripted key or
        // close.
        run.countdown = -1;
        local.OnShow(test_dialog::kTemplateId, [&](ScriptedWindow& window) {
            if (c.close) {
                window.Close();
            } else {
                window.Key(c.key);
            }
        });
        EXPECT_EQ(run.DoModal(), c.expected) << c.key;
    }
}

TEST_F(DialogLayer, OnlyTheUsersComboChoiceRunsTheHandler) {
    dialog.countdown = -1;
    Script([](ScriptedWindow& window) {
        EXPECT_EQ(window.Selection(test_dialog::kCombo), 0);
        EXPECT_EQ(window.Control(test_dialog::kCombo).items.at(2), u"004 臺灣銀行\r")
            << "the model keeps the item's text exact";
        window.Choose(test_dialog::kCombo, 2);
        // The choice is handled once this step has returned, so the selection is read and the
        // confirm button clicked one step later.
        window.After(0ms, [](ScriptedWindow& w) {
            EXPECT_EQ(w.Selection(test_dialog::kCombo), 2);
            w.Click(test_dialog::kConfirm);
        });
    });
    EXPECT_EQ(dialog.DoModal(), 0);
    // The programmatic SetCurSel of OnInitDialog fired nothing.
    EXPECT_EQ(dialog.choices, std::vector<int>{2});
}

TEST_F(DialogLayer, ParentTimerFiresDuringANestedBoxAndTheFirstResultIsKept) {
    // Ticks at 1, 2 and 3 s show 2, 1 and 0, so the countdown is over long before the box is
    // answered at 10 s.
    dialog.countdown = 2;
    Script([](ScriptedWindow& window) { window.Click(test_dialog::kAsk); });
    host.OnMessageBox([](const platform::ScriptedBox& box) { box.AnswerAfter(10s, IDOK); });
    // The countdown runs out while the box is open; the answer's EndDialog(0) comes too late.
    EXPECT_EQ(dialog.DoModal(), 9950);
    EXPECT_EQ(dialog.askAnswer, IDOK);
    EXPECT_TRUE(dialog.endedDuringAsk) << "the handler can tell";
    ASSERT_EQ(host.MessageBoxes().size(), 1U);
    EXPECT_EQ(host.MessageBoxes()[0].request.type, MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(host.MessageBoxes()[0].request.caption, u"詢問");
    // DoModal cannot return while the handler still waits for its box, hence 10 s and not the
    // moment the countdown ended.
    EXPECT_EQ(clock.Now(), 10000ms);
}

TEST_F(DialogLayer, ABoxWithoutACaptionShowsTheApplicationsName) {
    host.OnMessageBox([](const platform::ScriptedBox& box) { box.Answer(IDOK); });
    // The first three calls leave the caption out or pass null, through the dialog and through the
    // free function. The fourth passes an empty one, which counts as given.
    EXPECT_EQ(dialog.MessageBox(u"a"), IDOK);
    EXPECT_EQ(dialog.MessageBox(u"b", nullptr, MB_ICONWARNING), IDOK);
    EXPECT_EQ(::MessageBox(u"c", nullptr, MB_OK), IDOK);
    EXPECT_EQ(dialog.MessageBox(u"d", u"", MB_OK), IDOK);
    ASSERT_EQ(host.MessageBoxes().size(), 4U);
    const CString name = platform::ApplicationName();
    EXPECT_EQ(name, u"window_tests") << "the name of the running program";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(host.MessageBoxes()[i].request.caption, name) << i;
    }
    EXPECT_EQ(host.MessageBoxes()[1].request.type, MB_ICONWARNING);
    EXPECT_EQ(host.MessageBoxes()[3].request.caption, u"") << "an empty caption stays empty";
}

TEST_F(DialogLayer, ADialogStillOpenAfterItsBoxHasNotEnded) {
    Script([](ScriptedWindow& window) { window.Click(test_dialog::kAsk); });
    host.OnMessageBox([](const platform::ScriptedBox& box) { box.AnswerAfter(1s, IDCANCEL); });
    // The box closes after 1 s, far ahead of the countdown, so the result comes from the handler's
    // answer to IDCANCEL.
    EXPECT_EQ(dialog.DoModal(), 8990);
    EXPECT_FALSE(dialog.endedDuringAsk);
    EXPECT_FALSE(dialog.HasEnded()) << "closed, nothing open to end";
}

// A dialog opened by id finds its template in the table the program installed, and only there.
TEST_F(DialogLayer, ADialogByIdOpensFromTheInstalledTable) {
    CDialog unknown(test_dialog::kTemplateId);
    EXPECT_EQ(unknown.DoModal(), -1) << "the program's table does not hold the test's template";

    // Declared outside the block so that it outlives the object that installs it.
    const platform::DialogTemplate* const table[] = {&test_dialog::kTemplate};
    {
        // Replaces the table for the length of the block; its destructor puts the former one back,
        // which the lookups after the block rely on.
        const platform::ScopedDialogTemplates installed(table);
        Script([](ScriptedWindow& window) { window.Key(VK_ESCAPE); });
        CDialog known(test_dialog::kTemplateId);
        EXPECT_EQ(known.DoModal(), IDCANCEL);
        EXPECT_EQ(platform::FindDialogTemplate(191), nullptr) << "the table replaces the program's";
    }
    EXPECT_NE(platform::FindDialogTemplate(191), nullptr) << "the program's table is back";
    EXPECT_EQ(platform::FindDialogTemplate(test_dialog::kTemplateId), nullptr);
    // One entry for two runs: the attempt without a template showed nothing.
    EXPECT_EQ(host.ShownTemplates(), std::vector<int>{test_dialog::kTemplateId});
}

}  // namespace
