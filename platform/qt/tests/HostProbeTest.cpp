// The host probe drives the Qt host without a Qt type: the windows and controls it reports, and
// the user's input it delivers, from the GUI thread and from a thread of its own.
#include "qt/HostProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "qt/QtWindowHost.h"
#include "support/TestDialog.h"
#include "window/WindowMessages.h"

using test_dialog::TestDialog;

namespace {

// Runs the dialog on a second thread while the test's own thread, where the host was built, waits
// through the probe. The probe holds the host by reference and is declared after it, so it is
// destroyed first.
class HostProbeTest : public ::testing::Test {
protected:
    platform::QtWindowHost host;
    platform::ScopedWindowHost install{host};
    platform::HostProbe probe{host};
    TestDialog dialog;

    // Set before Open starts the second thread, so the dialog sees the value from its beginning.
    void SetUp() override { dialog.countdown = -1; }
    void TearDown() override {
        // Result normally joins the thread; this covers a test that stops earlier, as destroying a
        // joinable std::thread ends the program.
        if (runner_.joinable()) {
            runner_.join();
        }
    }

    platform::WindowId Open() {
        runner_ = std::thread([this] {
            result_ = dialog.DoModal();
            // Follows the store to result_, so the wait in Result ends only when the value is
            // ready.
            done_ = true;
        });
        platform::WindowId id = 0;
        // The window is built by a call queued to this thread, so the wait has to let events
        // through for the id to turn up.
        EXPECT_TRUE(
            probe.WaitUntil([&] { return (id = probe.FindShown(test_dialog::kTemplateId)) != 0; }));
        return id;
    }

    INT_PTR Result() {
        EXPECT_TRUE(probe.WaitUntil([this] { return done_.load(); }));
        runner_.join();
        return result_;
    }

private:
    std::thread runner_;
    std::atomic<bool> done_{false};
    INT_PTR result_ = 0;
};

TEST_F(HostProbeTest, ReportsTheWindowsAndTheirControlsFromTheModel) {
    const platform::WindowId id = Open();
    const auto windows = probe.Windows();
    ASSERT_EQ(windows.size(), 1U);
    EXPECT_EQ(windows[0].id, id);
    EXPECT_EQ(windows[0].templateId, test_dialog::kTemplateId);
    EXPECT_TRUE(windows[0].visible);
    EXPECT_EQ(probe.Text(id, test_dialog::kConfirm), CString(u"確認\r\nENTER"));
    EXPECT_EQ(probe.Visible(id, test_dialog::kConfirm), true);
    // The button exists but is hidden, so the answer is false and not an empty optional.
    EXPECT_EQ(probe.Visible(id, IDOK), false);
    // An unknown control and, below, an unknown window both give an empty optional, which a caller
    // can tell from an empty text.
    EXPECT_EQ(probe.Text(id, 4242), std::nullopt);
    EXPECT_EQ(probe.Text(id + 1, test_dialog::kConfirm), std::nullopt);
    EXPECT_FALSE(probe.Click(id, IDOK)) << "a hidden control takes no click";
    EXPECT_TRUE(probe.Close(id));
    EXPECT_EQ(Result(), IDCANCEL);
    // The dialog's thread has ended by now, but the removal of its widget is queued to the GUI
    // thread and still needs events handled.
    EXPECT_TRUE(probe.WaitUntil([&] { return probe.Windows().empty(); }));
}

TEST_F(HostProbeTest, KeysAndChoicesTakeTheUsersPath) {
    const platform::WindowId id = Open();
    // Positions count from zero, so 2 is the last of the three items and 3 is refused.
    EXPECT_TRUE(probe.Choose(id, test_dialog::kCombo, 2));
    EXPECT_FALSE(probe.Choose(id, test_dialog::kCombo, 3)) << "the combo has three items";
    EXPECT_TRUE(probe.Click(id, test_dialog::kEdit));
    EXPECT_TRUE(probe.PressKey(id, test_dialog::kEdit, 'A'));
    EXPECT_TRUE(probe.PressKey(id, test_dialog::kEdit, '7'));
    ASSERT_TRUE(probe.WaitUntil([&] { return dialog.editChanges.size() == 3; }));
    // The key is named by its virtual key 'A', yet without Shift it types a small letter.
    EXPECT_EQ(dialog.editChanges.back(), u"a7");
    EXPECT_FALSE(probe.PressKey(id, test_dialog::kEdit, 0x70)) << "F1 is not a key it types";
    EXPECT_TRUE(probe.PressKey(id, 0, VK_ESCAPE));
    EXPECT_EQ(Result(), IDCANCEL);
    // The recorded choices and keys are read after Result has joined the thread that fills them.
    // The refused choice of 3 has left no entry.
    EXPECT_EQ(dialog.choices, std::vector<int>{2});
    EXPECT_TRUE(std::any_of(dialog.keys.begin(), dialog.keys.end(), [](const MSG& key) {
        return key.message == WM_KEYDOWN && key.wParam == WPARAM{'A'};
    })) << "the key filter saw the key";
}

// As a driver of the running service uses it: from a thread of its own while the GUI thread
// handles its events.
TEST_F(HostProbeTest, AnswersTheOpenMessageBoxFromAnotherThread) {
    const platform::WindowId id = Open();
    std::atomic<bool> answered{false};
    // The driver needs a thread of its own because the GUI thread stays in Result, handling the
    // events that carry out the clicks.
    std::thread driver([&] {
        EXPECT_TRUE(probe.Click(id, test_dialog::kAsk));
        // A failed ASSERT leaves only this lambda, not the test; answered then stays false and the
        // check after the join reports it.
        ASSERT_TRUE(probe.WaitUntil([&] { return !probe.MessageBoxes().empty(); }));
        // A refused answer leaves the box open, so the IDCANCEL that follows still finds it.
        EXPECT_FALSE(probe.AnswerMessageBox(IDYES)) << "the box has no such button";
        EXPECT_TRUE(probe.AnswerMessageBox(IDCANCEL));
        answered = true;
    });
    EXPECT_EQ(Result(), 8990);
    // Joined before the test returns, since the lambda uses the local variables by reference.
    driver.join();
    EXPECT_TRUE(answered.load());
    // The closed box is still listed, because the host keeps a record of the boxes it was given.
    const auto boxes = probe.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].caption, u"詢問");
    EXPECT_EQ(boxes[0].text, u"是否確定");
    // The mask leaves the button set and drops the icon bits, so the check holds whatever icon the
    // box has.
    EXPECT_EQ(boxes[0].type & 0xF, unsigned{MB_OKCANCEL});
    EXPECT_FALSE(probe.AnswerMessageBox(IDOK)) << "no box is open";
}

}  // namespace
