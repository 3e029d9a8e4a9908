/*
 * Checks the model that the host keeps of each window: focus, text limits, colours, drawn faces,
 * overlays and combo order, and how a stop request ends open runs. Most tests script a modal run
 * and read the model from inside the script, while the window exists. The stop tests use a second
 * thread and therefore the system clock; the others stay on virtual time. Dialogs that end in
 * OnInitDialog need no script, because they are never shown.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "base/Clock.h"
#include "support/HeadlessDialogTest.h"
#include "support/TestDialog.h"
#include "window/ClientDC.h"
#include "window/ComboOrder.h"
#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"

using namespace std::chrono_literals;
using platform::ScriptedWindow;
using test_dialog::TestDialog;

namespace {

class WindowModel : public HeadlessDialogTest {};

TEST_F(WindowModel, FocusMovesWithNotificationsAndEnterGoesToTheFocusedButton) {
    dialog.countdown = -1;
    Script([](ScriptedWindow& window) {
        // The first control with a tab stop, the confirm button, has the focus.
        EXPECT_EQ(window.FocusId(), test_dialog::kConfirm);
        window.Focus(test_dialog::kEdit);
        window.Key(VK_TAB);
        // The Tab key is handled after this step, so the new focus can be read one step later; the
        // same goes for the second Tab.
        window.After(0ms, [](ScriptedWindow& w) {
            EXPECT_EQ(w.FocusId(), test_dialog::kCombo);
            w.Key(VK_TAB);  // the picture has no tab stop: on to the owner-drawn key
            w.After(0ms, [](ScriptedWindow& w2) {
                EXPECT_EQ(w2.FocusId(), test_dialog::kKey);
                w2.Click(test_dialog::kAsk);  // a click focuses the button
            });
        });
    });
    host.OnMessageBox([](const platform::ScriptedBox& box) { box.Answer(IDCANCEL); });
    EXPECT_EQ(dialog.DoModal(), 8990);
    EXPECT_EQ(dialog.focusChanges, (std::vector<int>{test_dialog::kEdit, test_dialog::kCombo}));
}

TEST_F(WindowModel, TypedTextKeepsToTheEditsLimit) {
    dialog.countdown = -1;
    Script([](ScriptedWindow& window) {
        window.Type(test_dialog::kEdit, u"abcdefg");
        // Five of the seven typed characters fit, and the two refused ones raise maxTextCount to
        // 2. Backspace then takes "abcde" to "abcd", which adds one more change.
        window.Key(VK_BACK);
        window.After(0ms, [](ScriptedWindow& w) {
            EXPECT_EQ(w.Text(test_dialog::kEdit), u"abcd");
            EXPECT_EQ(w.Control(test_dialog::kEdit).limit, test_dialog::kMaxChars);
            w.Key(VK_ESCAPE);
        });
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.maxTextCount, 2);
    EXPECT_EQ(dialog.editChanges,
              (std::vector<CString>{u"", u"a", u"ab", u"abc", u"abcd", u"abcde", u"abcd"}));
}

TEST_F(WindowModel, ColoursAndOwnerDrawnFacesComeFromTheDialog) {
    dialog.countdown = 1;
    Script([](ScriptedWindow& window) {
        // Between the first tick, which shows 001, and the second, which shows 000 and ends the
        // run with 9950.
        window.After(1500ms, [](ScriptedWindow& w) {
            const platform::ControlState& label = w.Control(test_dialog::kCountdown);
            EXPECT_EQ(label.text, u"001");
            EXPECT_EQ(label.colours.text, RGB(255, 0, 0));
            EXPECT_EQ(label.colours.textBackground, RGB(234, 235, 235));
            EXPECT_EQ(label.colours.background, RGB(234, 235, 235));
            // An empty optional means the dialog set no colour of its own for this control.
            EXPECT_EQ(w.Control(test_dialog::kEdit).colours.text, std::nullopt);
            EXPECT_EQ(w.Window().colours.background, RGB(234, 235, 235));
            const platform::ControlState& key = w.Control(test_dialog::kKey);
            ASSERT_EQ(key.face.Size(), (CSize{40, 28}));
            // The two faces are drawn separately, one for each state of the key, and the same
            // pixel tells them apart.
            EXPECT_EQ(key.face.Colour(5, 5), RGB(255, 255, 255));
            EXPECT_EQ(key.pressedFace.Colour(5, 5), RGB(255, 0, 0));
        });
    });
    EXPECT_EQ(dialog.DoModal(), 9950);
}

TEST_F(WindowModel, StopEndsEveryOpenRunThroughItsCancelPath) {
    // The stopper sleeps in real time, so the run has to wait on the system clock; virtual time
    // would not keep pace with the other thread.
    platform::SystemClock system;
    platform::ScopedClock realTime(system);
    dialog.countdown = -1;
    // Taken on this thread before the run, so the stopper uses the queue it was given and does not
    // ask for the current loop of its own thread.
    const auto queue = platform::MessageLoop::Current().Queue();
    // Declared outside the callback that starts it, so it can be joined after the run. A
    // std::thread destroyed while still joinable ends the program.
    std::thread stopper;
    Script([&](ScriptedWindow& window) { window.Click(test_dialog::kAsk); });
    host.OnMessageBox([&](const platform::ScriptedBox&) {
        // Left open; the GUI thread asks the running command to stop.
        stopper = std::thread([queue] {
            std::this_thread::sleep_for(20ms);
            queue->RequestStop();
        });
    });
    // The box ends as cancelled; the handler behind it then ends the dialog its own way.
    EXPECT_EQ(dialog.DoModal(), 8990);
    stopper.join();
    EXPECT_EQ(dialog.askAnswer, IDCANCEL);
    // While the stop holds, a new run ends at once.
    TestDialog later;
    EXPECT_EQ(later.DoModal(), IDCANCEL);
    EXPECT_TRUE(later.commands.empty());
    // A stopped box gives the answer that closing it would: IDCANCEL where there is a cancel
    // button, IDOK where OK is the sole choice.
    EXPECT_EQ(MessageBox(u"?", u"", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox(u"!", u"", MB_OK), IDOK);
    // The request holds until it is cleared, so without this line later runs on the queue would
    // end at once too.
    queue->ClearStop();
    // The second dialog was ended before it could be shown, so the first one's template is alone
    // in the list.
    EXPECT_EQ(host.ShownTemplates().size(), 1U);
}

TEST_F(WindowModel, StopEndsAWaitingDialogFromAnotherThread) {
    platform::SystemClock system;
    platform::ScopedClock realTime(system);
    dialog.countdown = -1;
    const auto queue = platform::MessageLoop::Current().Queue();
    std::thread stopper([queue] {
        std::this_thread::sleep_for(20ms);
        queue->RequestStop();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Joined before the stop is cleared, so the other thread is done with the queue and cannot set
    // the stop again.
    stopper.join();
    queue->ClearStop();
}

TEST_F(WindowModel, DialogEndedInOnInitDialogIsNeverShown) {
    class EndsAtOnce : public TestDialog {
        BOOL OnInitDialog() override {
            TestDialog::OnInitDialog();
            // Called after the base has set the dialog up. DoModal still returns this result
            // although no window appeared.
            EndDialog(2);
            return TRUE;
        }
    } ending;
    EXPECT_EQ(ending.DoModal(), 2);
    EXPECT_TRUE(host.ShownTemplates().empty());
}

// A plain TEST without the fixture, so no host exists at first. A dialog then gives -1, while a
// box gives IDOK even when it offers a cancel button. With a host in place, an unknown template id
// still gives -1.
TEST(WindowModelWithoutHost, ModalRunsAreNotCreated) {
    TestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(MessageBox(u"text", u"", MB_OKCANCEL), IDOK);
    platform::HeadlessHost host;
    CDialog missing(12345U);
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST_F(WindowModel, ModelessWindowShowsWhatItsDeviceContextDrew) {
    CDialog prompt(191U);
    // Create makes the window without showing it; the host lists it after ShowWindow and
    // UpdateWindow.
    ASSERT_TRUE(prompt.Create(191));
    EXPECT_TRUE(host.ShownTemplates().empty());
    prompt.ShowWindow(SW_SHOW);
    {
        // The block ends the device context before UpdateWindow, so the drawing is complete when
        // the window is passed to the host.
        CClientDC dc(&prompt);
        dc.FillSolidRect(CRect(0, 0, 10, 10), RGB(0, 85, 0));
    }
    prompt.UpdateWindow();
    ASSERT_EQ(host.ShownTemplates(), std::vector<int>{191});
    const platform::WindowUpdate* shown = host.FindShown(191);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->window.overlay.Colour(9, 9), RGB(0, 85, 0));
    EXPECT_EQ(shown->window.overlay.Pixel(10, 10), 0U);  // transparent beyond what was drawn
    CRect client;
    prompt.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 359, 93));
    prompt.DestroyWindow();
    // Destroying the window clears the dialog's handle and removes the window from the host, so
    // shown is not used past this point.
    EXPECT_FALSE(prompt.GetSafeHwnd());
    EXPECT_EQ(host.FindShown(191), nullptr);
}

TEST_F(WindowModel, SortedComboKeepsThePlaceholderFirstAndFindsByPrefix) {
    using enum platform::ControlKind;
    // Static because a local class cannot use the function's automatic variables, and because the
    // template refers to this array.
    static constexpr platform::ControlTemplate kControls[] = {
        {1056, ComboBox, u"", 0, 0, 100, 80, platform::dlg::Sorted}};
    static constexpr platform::DialogTemplate kBanks{9002, u"", {}, 120, 100, 0, kControls};
    class Banks : public CDialog {
    public:
        Banks() : CDialog(kBanks) {}
        std::vector<CString> items;
        // The numbers start at -2 because -1 is what a combo box returns for nothing found or
        // selected.
        int selected = -2;
        int found = -2;
        int left = -2;

    protected:
        BOOL OnInitDialog() override {
            CDialog::OnInitDialog();
            auto* combo = static_cast<CComboBox*>(GetDlgItem(1056));
            for (const char16_t* text :
                 {u"700中華郵政", u"==選擇銀行代號==", u"004臺灣銀行", u"812台新"}) {
                combo->AddString(text);
            }
            // Sorting gives placeholder 0, 004 at 1, 700 at 2 and 812 at 3, whatever the order of
            // adding. A start of -1 searches from the top, so "70" finds item 2.
            combo->SetCurSel(combo->FindString(-1, u"70"));
            selected = combo->GetCurSel();
            found = combo->FindString(2, u"00");  // searches on from item 3, round to the top
            // Returns how many items are left, here 3, and moves the others up by one.
            left = combo->DeleteString(0);
            for (int i = 0; i < combo->GetCount(); ++i) {
                items.push_back(combo->GetLBText(i));
            }
            EndDialog(0);
            return TRUE;
        }
    } banks;
    EXPECT_EQ(banks.DoModal(), 0);
    EXPECT_EQ(banks.selected, 2);
    EXPECT_EQ(banks.found, 1);
    EXPECT_EQ(banks.left, 3);
    EXPECT_EQ(banks.items, (std::vector<CString>{u"004臺灣銀行", u"700中華郵政", u"812台新"}));
}

TEST(ComboOrder, FollowsTheDesktopCollation) {
    // Punctuation, digits, letters (case ignored), then Chinese by code page 950 (stroke count).
    const std::vector<CString> ordered = {u"==請選擇==", u"004 臺灣銀行", u"700 郵局",     u"abc",
                                          u"ABD",        u"轉出戶名",     u"轉出帳號末5碼"};
    // Each neighbouring pair is compared both ways, so the sign has to turn with the arguments.
    // "abc" before "ABD" shows that case is ignored: by character code the capital letters would
    // come first.
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(platform::CompareComboText(ordered[i], ordered[i + 1]), 0) << i;
        EXPECT_GT(platform::CompareComboText(ordered[i + 1], ordered[i]), 0) << i;
    }
    EXPECT_EQ(platform::CompareComboText(u"abc", u"ABC"), 0);
    // A text that is the beginning of another sorts before it.
    EXPECT_LT(platform::CompareComboText(u"700", u"700 郵局"), 0);
}

}  // namespace
