// An edit and a list view on the Qt host (offscreen), in a dialog of the test's own run on a
// thread of its own as the server thread runs one: what an input method commits into the edit
// under its limit, and the list's grid lines.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "qt/QtWindowHost.h"
#include "support/QtTestApplication.h"
#include "window/Controls.h"
#include "window/Dialog.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;

// FindShown searches for this id, so it must match the id in kTemplate.
constexpr int kTemplateId = 9003;
constexpr int kEdit = 1064;
constexpr int kList = 1065;
// The two limits differ on purpose: a text of 11 to 20 characters gets past the edit and is then
// cut by the dialog.
constexpr int kLimit = 20;  // what the edit takes
constexpr int kKeep = 10;   // what the dialog keeps of it

constexpr platform::ControlTemplate kControls[] = {
    {kEdit, Edit, u"", 10, 10, 100, 12, AutoHScroll},
    {kList, ListView, u"", 10, 30, 180, 80, SingleSelection | ShowSelectionAlways | NoSortHeader},
    {IDCANCEL, Button, u"取消", 140, 120, 50, 14},
};
constexpr platform::DialogTemplate kTemplate{
    kTemplateId, u"測試", {u"新細明體", 12}, 200, 140, Caption | ModalFrame | Centred, kControls};

// Cuts its edit back to ten characters from within the edit's own change notification; its list
// has grid lines and selects whole rows.
class EditAndListDialog : public CDialog {
public:
    // The notifications are mapped before DoModal starts, so none can arrive without its handler.
    EditAndListDialog() : CDialog(kTemplate) {
        MapNotify(EN_SETFOCUS, kEdit, [this] { editFocused = true; });
        MapNotify(EN_CHANGE, kEdit, [this] { OnChangeEdit(); });
    }

    // Both values are atomic because the dialog's thread writes them while the test reads them on
    // the GUI thread.
    std::atomic<bool> editFocused{false};
    std::atomic<int> longestSeen{0};  // the longest text a change notification found

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kEdit, edit_);
        DDX_Control(dx, kList, list_);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // The limit leaves room for the whole 12-character commit, so any cut to ten is the
        // dialog's doing.
        edit_.SetLimitText(kLimit);
        list_.InsertColumn(0, u"銀行", LVCFMT_LEFT, 60);
        list_.InsertColumn(1, u"帳號", LVCFMT_LEFT, 120);
        list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        // InsertItem fills the first column of a new row; SetItemText then fills column 1 of that
        // same row, which must exist by then.
        list_.InsertItem(0, u"812");
        list_.SetItemText(0, 1, u"123");
        list_.InsertItem(1, u"004");
        list_.SetItemText(1, 1, u"999");
        return TRUE;
    }

private:
    void OnChangeEdit() {
        const CString text = edit_.GetWindowText();
        // Recorded before the cut, so it keeps the full length the notification found. Loading and
        // storing separately is enough, as only the dialog's thread writes it.
        longestSeen = std::max(longestSeen.load(), text.GetLength());
        // Twelve characters are cut to ten. Should the cut cause another change notification, ten
        // is no longer above kKeep and the recursion ends.
        if (text.GetLength() > kKeep) {
            edit_.SetWindowText(text.Left(kKeep));
        }
    }

    CEdit edit_;
    CListCtrl list_;
};

class QtEditAndList : public ::testing::Test {
protected:
    // The order matters: members are destroyed in reverse, so the dialog goes first, then the
    // installation, and the host last.
    platform::QtWindowHost host;
    platform::ScopedWindowHost install{host};
    EditAndListDialog dialog;

    void TearDown() override {
        // A std::thread destroyed while joinable ends the program. After Result has joined,
        // joinable() is false and this does nothing.
        if (runner_.joinable()) {
            runner_.join();
        }
    }

    // Waits by handling events, because the host's queued calls run on this very thread; a plain
    // sleep would keep the window from ever appearing. Gives up after ten seconds.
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
            // Set after result_, so whoever sees done_ true can also read the finished result.
            done_ = true;
        });
        platform::WindowId id = 0;
        // The lambda stores the id as it tests it, so the last search that succeeds also supplies
        // the return value.
        EXPECT_TRUE(SpinUntil([&] { return (id = host.FindShown(kTemplateId)) != 0; }));
        return id;
    }

    INT_PTR Result() {
        // Events are handled until the dialog has ended, and only then is the thread joined;
        // joining earlier would block the GUI thread the dialog still depends on.
        EXPECT_TRUE(SpinUntil([this] { return done_.load(); }));
        runner_.join();
        return result_;
    }

private:
    std::thread runner_;
    std::atomic<bool> done_{false};
    INT_PTR result_ = 0;
};

TEST_F(QtEditAndList, InputMethodCommitReachesTheDialogAndItsCutShows) {
    const platform::WindowId id = Open();
    auto* edit = qobject_cast<QLineEdit*>(host.ControlWidget(id, kEdit));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Waits until the focus change has reached the dialog's thread, so the input below meets an
    // edit both sides know to be focused.
    ASSERT_TRUE(SpinUntil([&] { return dialog.editFocused.load(); }));
    // A composing text only previews what is being typed; nothing is committed until the second
    // event.
    QInputMethodEvent composing(QString::fromUtf8("ㄓㄨ"), {});
    QCoreApplication::sendEvent(edit, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("甲乙丙丁戊己庚辛壬癸子丑"));
    QCoreApplication::sendEvent(edit, &commit);
    // sendEvent returns once the widget has the text, but the cut is made on the dialog's thread
    // and comes back later.
    EXPECT_TRUE(SpinUntil([&] {
        return edit->text() == QString::fromUtf8("甲乙丙丁戊己庚辛壬癸");
    })) << edit->text().toStdString();
    EXPECT_EQ(dialog.longestSeen.load(), 12) << "the commit reached the dialog whole";
    // Escape cancels the dialog, and 2 is the value of IDCANCEL.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(Result(), 2);
}

TEST_F(QtEditAndList, ListDrawsGridLinesAndSelectsWholeRows) {
    const platform::WindowId id = Open();
    auto* view = qobject_cast<QTreeWidget*>(host.ControlWidget(id, kList));
    ASSERT_NE(view, nullptr);
    // The rows are added on the dialog's thread, so the widget may be found before it has them.
    ASSERT_TRUE(SpinUntil([&] { return view->topLevelItemCount() == 2; }));
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    // The rectangle is in viewport coordinates, which is why the picture is taken of the viewport
    // and not of the whole view.
    const QRect cell = view->visualItemRect(view->topLevelItem(0));
    const QImage picture = view->viewport()->grab().toImage();
    // Half the column's width keeps the sample clear of the vertical line. In a column 80 pixels
    // wide, x is 40 and the line is checked at 79.
    const int x = view->columnWidth(0) / 2;
    EXPECT_EQ(picture.pixelColor(x, cell.bottom()), QColor(192, 192, 192));
    // The middle of the cell must differ from the line's grey, or a cell filled with grey would
    // pass as well.
    EXPECT_NE(picture.pixelColor(x, cell.center().y()), QColor(192, 192, 192));
    EXPECT_EQ(picture.pixelColor(view->columnWidth(0) - 1, cell.center().y()),
              QColor(192, 192, 192));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(Result(), 2);
}

}  // namespace
