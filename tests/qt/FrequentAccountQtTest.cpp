// The frequent transferee account dialogs on the Qt host (offscreen), each on a thread of its own
// as the server thread runs it: what an input method commits into the comment, and the list's
// grid lines.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "qt/QtWindowHost.h"
#include "resources/templates/Template200.h"
#include "resources/templates/Template201.h"
#include "services/FrequentAccountList.h"
#include "support/QtTestApplication.h"

namespace {

// Splits the work between two threads: the dialog blocks in DoModal on the runner thread, while
// the test's thread processes Qt events and sends the input. A test calls Open, acts on the
// widgets, closes the dialog and then calls Result.
class QtFrequentAccount : public ::testing::Test {
protected:
    // The host is declared before its installation, so it is uninstalled before it is destroyed.
    platform::QtWindowHost host;
    platform::ScopedWindowHost install{host};

    void TearDown() override {
        // A test that stops at a failed assertion never reaches Result, and destroying a thread
        // that is still joinable would end the whole program.
        if (runner_.joinable()) {
            runner_.join();
        }
    }

    // Processes Qt events while it waits, because a plain blocking wait would leave the widgets
    // without a turn. It gives up after ten seconds and returns false.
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

    // Returns the id of the dialog once the host shows it, or 0 with a recorded failure if it does
    // not appear in time. The thread keeps a reference to the dialog, so the dialog must live
    // until Result has joined.
    platform::WindowId Open(CDialog& dialog, int templateId) {
        runner_ = std::thread([this, &dialog] {
            result_ = dialog.DoModal();
            // Set after the result is stored, so whoever sees it true can also read the result.
            done_ = true;
        });
        platform::WindowId id = 0;
        EXPECT_TRUE(SpinUntil([&] { return (id = host.FindShown(templateId)) != 0; }));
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

TEST_F(QtFrequentAccount, InputMethodCommitReachesTheCommentAndIsCutToTen) {
    CCommACCTMDFY editor;
    const platform::WindowId id = Open(editor, template201::kId);
    auto* comment = qobject_cast<QLineEdit*>(host.ControlWidget(id, template201::kCommentEdit));
    ASSERT_NE(comment, nullptr);
    comment->setFocus();
    // The dialog runs on the other thread, so the change of focus may reach its field a little
    // later.
    ASSERT_TRUE(SpinUntil([&] { return editor.activeField == CCommACCTMDFY::kCommentField; }));
    // This is text still being composed, without a commit string; it must not show up in the
    // comment checked below.
    QInputMethodEvent composing(QString::fromUtf8("ㄓㄨ"), {});
    QCoreApplication::sendEvent(comment, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("甲乙丙丁戊己庚辛壬癸子丑"));
    QCoreApplication::sendEvent(comment, &commit);
    // Twelve characters were committed and the first ten remain. The cut may come after the event
    // has returned, hence the wait.
    EXPECT_TRUE(SpinUntil([&] {
        return comment->text() == QString::fromUtf8("甲乙丙丁戊己庚辛壬癸");
    })) << comment->text().toStdString();
    QTest::keyClick(comment, Qt::Key_Escape);
    // 2 is the value of IDCANCEL, which Escape produces.
    EXPECT_EQ(Result(), 2);
}

TEST_F(QtFrequentAccount, ListDrawsGridLinesAndSelectsWholeRows) {
    CCommACCTSet list;
    list.SetEntriesAndLimit({"812123\nnull\nnull", "004999"}, "5");
    const platform::WindowId id = Open(list, template200::kId);
    auto* view = qobject_cast<QTreeWidget*>(host.ControlWidget(id, template200::kList));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return view->topLevelItemCount() == 2; }));
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    const QRect cell = view->visualItemRect(view->topLevelItem(0));
    // The viewport is grabbed without header or frame, so the item rectangles fit the picture's
    // coordinates directly.
    const QImage picture = view->viewport()->grab().toImage();
    // Half the column width stays clear of the vertical line at the column's right edge.
    const int x = view->columnWidth(0) / 2;
    // The horizontal line is the last pixel row within the cell, since bottom() of a QRect is
    // still inside it.
    EXPECT_EQ(picture.pixelColor(x, cell.bottom()), QColor(192, 192, 192));
    // The middle must have another colour, or a cell filled with grey would pass as well.
    EXPECT_NE(picture.pixelColor(x, cell.center().y()), QColor(192, 192, 192));
    EXPECT_EQ(picture.pixelColor(view->columnWidth(0) - 1, cell.center().y()),
              QColor(192, 192, 192));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(Result(), 2);
}

}  // namespace
