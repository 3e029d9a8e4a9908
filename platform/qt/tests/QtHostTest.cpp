/*
 * Runs a modal test dialog on a second thread while the GUI thread looks up its widgets through
 * the host, sends them clicks and keys, and checks what the dialog recorded. The fixture joins the
 * two sides: Open starts the run and waits for the window, and Result waits for the run to end and
 * hands over its return value. Waiting is done by processing Qt events, since a GUI thread that
 * simply blocked could not serve the window. The last tests need no window and check text drawing
 * and picture encoding.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "gdi/Picture.h"
#include "qt/QtWindowHost.h"
#include "support/QtTestApplication.h"
#include "support/TestDialog.h"

using test_dialog::TestDialog;

namespace {

// A dialog run on a thread of its own, as the server thread runs one, while the test drives the
// widgets on the GUI thread.
class QtHost : public ::testing::Test {
protected:
    // The order of these members matters: install refers to host, so host is built first and
    // destroyed after it.
    platform::QtWindowHost host;
    platform::ScopedWindowHost install{host};
    TestDialog dialog;

    void SetUp() override { dialog.countdown = -1; }

    // A test that leaves early through an ASSERT never gets to Result, so its thread is still
    // joinable here, and destroying a joinable std::thread ends the whole program.
    void TearDown() override {
        if (runner_.joinable()) {
            runner_.join();
        }
    }

    // The condition is tested before the clock, so one that already holds returns at once without
    // handling an event. It is static so that a lambda without captures, like the timer's in the
    // message box test, can call it.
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

    // Starts the modal run and waits until its window is on screen.
    platform::WindowId Open() {
        runner_ = std::thread([this] {
            // Stored before the modal run starts, so that the id is there to compare with the
            // thread the dialog's command ran on.
            runnerId_ = std::this_thread::get_id();
            result_ = dialog.DoModal();
            // Set last: whoever sees done_ as true also sees the result_ written before it.
            done_ = true;
        });
        platform::WindowId id = 0;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. After a timeout the caller gets id 0.
        EXPECT_TRUE(
            SpinUntil([&] { return (id = host.FindShown(test_dialog::kTemplateId)) != 0; }));
        return id;
    }

    // Events are processed until the run is over, and only then is the thread joined, because a
    // join stops the GUI thread. Call it once per Open: the thread is no longer joinable
    // afterwards.
    INT_PTR Result() {
        EXPECT_TRUE(SpinUntil([this] { return done_.load(); }));
        runner_.join();
        return result_;
    }

    // Read it after Result, whose join makes the runner's write visible here.
    std::thread::id RunnerId() const { return runnerId_; }

private:
    std::thread runner_;
    std::thread::id runnerId_;
    std::atomic<bool> done_{false};
    INT_PTR result_ = 0;
};

TEST_F(QtHost, ControlsSitAtTheirPixelRectangles) {
    const platform::WindowId id = Open();
    QWidget* window = host.Widget(id);
    ASSERT_NE(window, nullptr);
    // 新細明體 12 points: 8 and 16 pixels per 4 and 8 dialog units.
    EXPECT_EQ(window->size(), QSize(400, 300));
    // At two pixels per dialog unit in both directions, this button is 50 by 20 units at (10,
    // 100).
    EXPECT_EQ(host.ControlWidget(id, test_dialog::kConfirm)->geometry(), QRect(20, 200, 100, 40));
    EXPECT_EQ(host.ControlWidget(id, test_dialog::kEdit)->geometry(), QRect(20, 20, 160, 24));
    EXPECT_EQ(host.ControlWidget(id, test_dialog::kCountdown)->geometry(), QRect(300, 60, 40, 16));
    EXPECT_FALSE(host.ControlWidget(id, IDOK)->isVisible());
    EXPECT_EQ(static_cast<QPushButton*>(host.ControlWidget(id, test_dialog::kConfirm))->text(),
              QString::fromUtf8("確認\nENTER"));
    EXPECT_EQ(host.Grab(id).Size(), (CSize{400, 300}));
    window->close();
    EXPECT_EQ(Result(), IDCANCEL);
}

TEST_F(QtHost, ClickReachesTheCommandOnTheLoopsThread) {
    // Set before Open, since the runner thread reads the dialog from then on.
    dialog.confirmResult = 8990;
    const platform::WindowId id = Open();
    QTest::mouseClick(host.ControlWidget(id, test_dialog::kConfirm), Qt::LeftButton);
    EXPECT_EQ(Result(), 8990);
    EXPECT_EQ(dialog.commandThread, RunnerId());
    EXPECT_NE(dialog.commandThread, std::this_thread::get_id());
}

TEST_F(QtHost, KeysPassThePreTranslateFilterBeforeTheWidgetSeesThem) {
    const platform::WindowId id = Open();
    auto* edit = static_cast<QLineEdit*>(host.ControlWidget(id, test_dialog::kEdit));
    edit->setFocus();
    // The keys are sent only once the dialog has recorded a focus change.
    ASSERT_TRUE(SpinUntil([&] { return !dialog.focusChanges.empty(); }));
    QTest::keyClicks(edit, "ab");
    ASSERT_TRUE(SpinUntil([&] { return edit->text() == "ab"; }));
    // Three changes: one from the data exchange of OnInitDialog and one for each of the two
    // letters.
    ASSERT_TRUE(SpinUntil([&] { return dialog.editChanges.size() == 3; }));
    EXPECT_EQ(dialog.editChanges.back(), u"ab");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(Result(), IDCANCEL);
    ASSERT_GE(dialog.keys.size(), 3U);
    EXPECT_EQ(dialog.keys[0].message, WM_KEYDOWN);
    // A key message carries the virtual key code, which is the capital letter even when a small
    // one is typed.
    EXPECT_EQ(dialog.keys[0].wParam, WPARAM{'A'});
    EXPECT_EQ(dialog.keys.back().wParam, WPARAM{VK_ESCAPE});
}

TEST_F(QtHost, RefusedKeyShowsABoxModalToItsDialogAndNeverReachesTheWidget) {
    dialog.refuseKeys = true;
    const platform::WindowId id = Open();
    auto* edit = static_cast<QLineEdit*>(host.ControlWidget(id, test_dialog::kEdit));
    QTest::keyClick(edit, Qt::Key_1);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        // The cast gives null both when no modal widget is active and when the active one is not a
        // message box, so the wait goes on in either case.
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr && box->isVisible();
    }));
    EXPECT_EQ(box->text(), QString::fromUtf8("為避免交易資料遭竄改，\n請使用畫面上的數字鍵盤"));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal) << "the tray stays usable";
    EXPECT_EQ(box->parentWidget(), host.Widget(id)) << "it blocks its dialog";
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    host.Widget(id)->close();
    EXPECT_EQ(Result(), IDCANCEL);
    // Only the data exchange of OnInitDialog changed the edit.
    EXPECT_EQ(dialog.editChanges.size(), 1U);
}

TEST_F(QtHost, EscapeAndCloseEndWithCancel) {
    for (const bool close : {false, true}) {
        // Each round has its own dialog and thread, because the fixture's members serve a single
        // run.
        TestDialog run;
        run.countdown = -1;
        std::atomic<INT_PTR> result{0};
        std::atomic<bool> done{false};
        std::thread runner([&] {
            result = run.DoModal();
            done = true;
        });
        platform::WindowId id = 0;
        ASSERT_TRUE(
            SpinUntil([&] { return (id = host.FindShown(test_dialog::kTemplateId)) != 0; }));
        if (close) {
            host.Widget(id)->close();
        } else {
            QTest::keyClick(host.Widget(id), Qt::Key_Escape);
        }
        ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
        runner.join();
        EXPECT_EQ(result.load(), IDCANCEL) << (close ? "close" : "Esc");
        // Both rounds use the same template id, so the old window must be gone before the next
        // FindShown, which could otherwise return it.
        ASSERT_TRUE(SpinUntil([&] { return host.Widget(id) == nullptr; }));
    }
}

TEST_F(QtHost, MessageBoxOnTheGuiThreadItselfKeepsQtRunning) {
    // MessageBox blocks this thread, so the answer is queued beforehand. The timer fires only when
    // events are processed, which happens inside the box's own loop.
    QTimer::singleShot(0, [] {
        QMessageBox* box = nullptr;
        const bool ok = SpinUntil([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible();
        });
        ASSERT_TRUE(ok);
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Vextal"));
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    });
    EXPECT_EQ(
        MessageBox(u"產生元件Tray icon失敗，請重新啟動", u"Vextal", MB_OKCANCEL | MB_ICONERROR),
        IDCANCEL);
}

TEST_F(QtHost, ProgrammaticSelectionFiresNoHandlerButTheUsersChoiceDoes) {
    const platform::WindowId id = Open();
    auto* combo = static_cast<QComboBox*>(host.ControlWidget(id, test_dialog::kCombo));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->itemText(2), QString::fromUtf8("004 臺灣銀行")) << "shown without its \\r";
    // Qt emits activated only for a choice made by the user, so emitting it stands for one. The
    // choices checked below hold just this 2 and no entry for the index 0 that was selected at the
    // start.
    emit combo->activated(2);
    QTest::mouseClick(host.ControlWidget(id, test_dialog::kConfirm), Qt::LeftButton);
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(dialog.choices, std::vector<int>{2});
}

TEST(GdiText, DrawsWithTheSubstituteFontOnAnotherThreadInExactColours) {
    platform::Bitmap picture(200, 20, 0xFFFFFFFF);
    std::thread([&] {
        CBitmap bitmap;
        bitmap.Attach(picture);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        CFont font;
        font.CreateFont(15, 15, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                        NONANTIALIASED_QUALITY, FIXED_PITCH, u"新細明體");
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 85, 0));
        dc.TextOut(1, 1, u"請插入晶片卡 12");
        // The bitmap is taken out of the device context before Detach hands its picture back.
        dc.SelectObject(static_cast<CBitmap*>(nullptr));
        picture = bitmap.Detach();
    }).join();
    int green = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const COLORREF colour = picture.Colour(x, y);
            // Without antialiasing there are no blended edge pixels, so each pixel is either the
            // background or the exact text colour.
            ASSERT_TRUE(colour == RGB(255, 255, 255) || colour == RGB(0, 85, 0)) << x << "," << y;
            green += colour == RGB(0, 85, 0) ? 1 : 0;
        }
    }
    // A blank picture would pass the loop above; this shows that text was really drawn.
    EXPECT_GT(green, 100);
}

TEST(Picture, DecodesAJpegCompiledIn) {
    QImage drawn(450, 95, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(drawn.save(&buffer, "JPEG"));
    const auto picture = platform::DecodePicture(std::string_view(bytes.constData(), bytes.size()));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Size(), (CSize{450, 95}));
    // JPEG is lossy, but an evenly white picture keeps its colour, so an exact comparison works.
    EXPECT_EQ(picture->Colour(10, 10), RGB(255, 255, 255));
}

TEST(Picture, SavesAPngThatDecodesToTheSamePixels) {
    // The process id in the name keeps test programs running at the same time from sharing a file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("picture-" + std::to_string(getpid()) + ".png");
    platform::Bitmap drawn(3, 2, 0xFF102030);
    // One differing pixel in the last corner makes a flipped or shifted picture unequal.
    drawn.SetPixel(2, 1, 0xFFFFFFFF);
    EXPECT_FALSE(platform::SavePng(platform::Bitmap(), file));
    ASSERT_TRUE(platform::SavePng(drawn, file));
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(file);
    ASSERT_GT(bytes.size(), 26U);
    // Byte 25 is the colour type in a PNG header: 8 bytes of signature, 4 of length, 4 of chunk
    // type, 8 of width and height and 1 of bit depth come before it. Type 2 is RGB without alpha.
    EXPECT_EQ(bytes[25], 2) << "an opaque picture has no alpha channel";
    EXPECT_EQ(platform::DecodePicture(bytes), drawn);
}

}  // namespace
