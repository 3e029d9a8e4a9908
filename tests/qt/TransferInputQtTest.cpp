// A keypad transfer input dialog on the Qt host (offscreen): its window, its keypad widgets and
// its key filter, with the dialog on a thread of its own as the server thread runs it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "postal/PassbookTransferDialog.h"
#include "qt/HostProbe.h"
#include "qt/QtWindowHost.h"
#include "resources/templates/TransferInputIds.h"
#include "support/QtTestApplication.h"

namespace {

using namespace transfer_input;

// The modal dialog runs on runner_ while the test thread drives it through probe, so a test calls
// Open first, closes the dialog by a click, then calls Result. A dialog left open would block
// TearDown in join for good.
class QtTransferInput : public ::testing::Test {
protected:
    // The order of these members matters: install and probe are built from host, and dialog is
    // given the address of form. Members are destroyed in reverse, so dialog goes before form, and
    // host goes last.
    platform::QtWindowHost host;
    platform::ScopedWindowHost install{host};
    platform::HostProbe probe{host};
    transactionForm form;
    CTransFPOST2DADA dialog;

    void SetUp() override {
        form.IssuerAccount = "0000012345678908";
        form.readerType = "1";
        dialog.SetData(&form, {}, {});
    }

    void TearDown() override {
        if (runner_.joinable()) {
            runner_.join();
        }
    }

    // The predicate stores the window id as it polls. On a time-out the expectation fails without
    // ending the test, and 0 is returned.
    platform::WindowId Open() {
        runner_ = std::thread([this] {
            // The result is written before the atomic flag is set, so a thread that sees done_
            // true also sees the final result_.
            result_ = dialog.DoModal();
            done_ = true;
        });
        platform::WindowId id = 0;
        EXPECT_TRUE(probe.WaitUntil([&] { return (id = probe.FindShown(194)) != 0; }));
        return id;
    }

    // Joins the runner, so TearDown finds nothing left to join. Call it once per Open: a second
    // join on the same thread would throw.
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

TEST_F(QtTransferInput, AKeyboardKeyIsRefusedWithABoxWithoutIcon) {
    const platform::WindowId id = Open();
    // 335 x 346 dialog units of 新細明體 12.
    EXPECT_EQ(probe.Size(id), (CSize{670, 692}));
    EXPECT_TRUE(probe.PressKey(id, kConfirm, '5'));
    std::optional<platform::HostProbe::ShownBox> box;
    ASSERT_TRUE(probe.WaitUntil([&] { return (box = probe.OpenBox()).has_value(); }));
    EXPECT_EQ(box->text, CString(u"為避免交易資料遭竄改，\n請使用畫面上的數字鍵盤"));
    EXPECT_EQ(box->icon, 0U);
    EXPECT_EQ(box->caption, CString());
    // The box is answered and seen to be gone before Cancel is clicked, so the click comes when no
    // box stands over the dialog.
    EXPECT_TRUE(probe.AnswerMessageBox(IDOK));
    ASSERT_TRUE(probe.WaitUntil([&] { return !probe.HasOpenBox(); }));
    EXPECT_TRUE(probe.Click(id, IDCANCEL));
    EXPECT_EQ(Result(), 2);
}

TEST_F(QtTransferInput, KeypadClicksTypeAndConfirmWithoutACardSessionEnds) {
    const platform::WindowId id = Open();
    EXPECT_TRUE(probe.Click(id, kFirstKey));
    EXPECT_TRUE(probe.Click(id, kFirstKey + 9));
    EXPECT_TRUE(probe.Click(id, kConfirm));
    EXPECT_EQ(Result(), 2);
    EXPECT_EQ(dialog.typedAccountTokens.Count(), 2);
    // The expected digits are read from what the keypad shows at positions 0 and 9, the two keys
    // clicked, so the test assumes no fixed key order. Result has already joined the dialog's
    // thread, so reading the dialog here is free of races.
    const std::string typed = {dialog.keypad.shown[0], dialog.keypad.shown[9]};
    EXPECT_EQ(dialog.GetAccountDigits(), typed);
}

}  // namespace
