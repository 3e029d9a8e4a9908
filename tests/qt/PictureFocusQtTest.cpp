// A picture that takes the focus on the Qt host (offscreen): the mobile-number transfer dialog
// focuses its amount display when it opens, and a key pressed then reaches the dialog's key filter
// with that picture as its window.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "postal/PhoneTransferDialog.h"
#include "qt/HostProbe.h"
#include "qt/QtWindowHost.h"
#include "resources/templates/TransferInputIds.h"
#include "support/QtTestApplication.h"

namespace {

using namespace transfer_input;

// Records the control a key press was reported for.
class RecordingPhoneDialog : public CTransFPOST2PHONE {
public:
    BOOL PreTranslateMessage(MSG* message) override {
        if (message->message == WM_KEYDOWN && message->hwnd != nullptr) {
            keyWindow = message->hwnd->GetDlgCtrlID();
        }
        return CTransFPOST2PHONE::PreTranslateMessage(message);
    }
    std::atomic<int> keyWindow{0};
};

TEST(QtPictureFocus, AKeyPressedReachesTheFilterWithTheFocusedPicture) {
    platform::QtWindowHost host;
    platform::ScopedWindowHost install{host};
    platform::HostProbe probe{host};
    transactionForm form;
    form.readerType = "1";
    form.mobileNo = "0912345678";
    RecordingPhoneDialog dialog;
    dialog.SetData(&form);
    std::atomic<bool> done{false};
    INT_PTR result = 0;
    std::thread runner([&] {
        result = dialog.DoModal();
        done = true;
    });
    platform::WindowId id = 0;
    ASSERT_TRUE(probe.WaitUntil([&] { return (id = probe.FindShown(221)) != 0; }));
    ASSERT_TRUE(probe.WaitUntil([&] { return probe.HasFocus(id, kAmountDisplay); }))
        << "the amount display has no focus";
    EXPECT_EQ(probe.TabStop(id, kAmountDisplay), true) << "the template gives it a tab stop";
    EXPECT_TRUE(probe.PressKey(id, kAmountDisplay, '5'));
    ASSERT_TRUE(probe.WaitUntil([&] { return probe.OpenBox().has_value(); }));
    EXPECT_EQ(dialog.keyWindow.load(), kAmountDisplay);
    EXPECT_TRUE(probe.AnswerMessageBox(IDOK));
    ASSERT_TRUE(probe.WaitUntil([&] { return !probe.HasOpenBox(); }));
    EXPECT_TRUE(probe.Click(id, IDCANCEL));
    EXPECT_TRUE(probe.WaitUntil([&] { return done.load(); }));
    runner.join();
    EXPECT_EQ(result, 2);
}

}  // namespace
