// A keypad transfer input dialog on the Qt host (offscreen): its window, its keypad widgets and
// its key filter, with the dialog on a thread of its own as the server thread runs it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "postal/PassbookTransferDialog.h"
#include "qt/QtWindowHost.h"
#include "resources/templates/TransferInputIds.h"
#include "support/QtTestApplication.h"

namespace {

using namespace transfer_input;

class QtTransferInput : public ::testing::Test {
protected:
    platform::QtWindowHost host;
    platform::ScopedWindowHost install{host};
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

    static bool SpinUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    platform::WindowId Open() {
        runner_ = std::thread([this] {
            result_ = dialog.DoModal();
            done_ = true;
        });
        platform::WindowId id = 0;
        EXPECT_TRUE(SpinUntil([&] { return (id = host.FindShown(194)) != 0; }));
        return id;
    }

    INT_PTR Result() {
        EXPECT_TRUE(SpinUntil([this] { return done_.load(); }));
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
    EXPECT_EQ(host.Widget(id)->size(), QSize(670, 692));
    QTest::keyClick(host.ControlWidget(id, kConfirm), Qt::Key_5);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr && box->isVisible();
    }));
    EXPECT_EQ(box->text(), QString::fromUtf8("為避免交易資料遭竄改，\n請使用畫面上的數字鍵盤"));
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->windowTitle(), QString());
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([] {
        return QApplication::activeModalWidget() == nullptr ||
               qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) == nullptr;
    }));
    QTest::mouseClick(host.ControlWidget(id, IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(Result(), 2);
}

TEST_F(QtTransferInput, KeypadClicksTypeAndConfirmWithoutACardSessionEnds) {
    const platform::WindowId id = Open();
    QTest::mouseClick(host.ControlWidget(id, kFirstKey), Qt::LeftButton);
    QTest::mouseClick(host.ControlWidget(id, kFirstKey + 9), Qt::LeftButton);
    QTest::mouseClick(host.ControlWidget(id, kConfirm), Qt::LeftButton);
    EXPECT_EQ(Result(), 2);
    EXPECT_EQ(dialog.typedAccountTokens.Count(), 2);
    const std::string typed = {dialog.keypad.shown[0], dialog.keypad.shown[9]};
    EXPECT_EQ(dialog.GetAccountDigits(), typed);
}

}  // namespace
