// A picture that takes the focus on the Qt host (offscreen): the mobile-number transfer dialog
// focuses its amount display when it opens, and a key pressed then reaches the dialog's key filter
// with that picture as its window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "postal/PhoneTransferDialog.h"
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

bool SpinUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(QtPictureFocus, AKeyPressedReachesTheFilterWithTheFocusedPicture) {
    platform::QtWindowHost host;
    platform::ScopedWindowHost install{host};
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
    ASSERT_TRUE(SpinUntil([&] { return (id = host.FindShown(221)) != 0; }));
    QWidget* amount = host.ControlWidget(id, kAmountDisplay);
    ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == amount; }))
        << "the focus is on "
        << (QApplication::focusWidget() != nullptr
                ? QApplication::focusWidget()->metaObject()->className()
                : "nothing");
    EXPECT_NE(amount->focusPolicy() & Qt::TabFocus, 0) << "the template gives it a tab stop";
    QTest::keyClick(amount, Qt::Key_5);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr && box->isVisible();
    }));
    EXPECT_EQ(dialog.keyWindow.load(), kAmountDisplay);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil(
        [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) == nullptr; }));
    QTest::mouseClick(host.ControlWidget(id, IDCANCEL), Qt::LeftButton);
    EXPECT_TRUE(SpinUntil([&] { return done.load(); }));
    runner.join();
    EXPECT_EQ(result, 2);
}

}  // namespace
