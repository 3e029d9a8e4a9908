// The Qt host on a real X display (Xvfb, Qt's xcb platform): a window opened over another one
// is owned by it and stays above it; only a window with a sizing border can be resized.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "XcbApplication.h"
#include "base/CodePage.h"
#include "qt/QtWindowHost.h"
#include "support/TestDialog.h"

using test_dialog::TestDialog;

namespace {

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

// Whether the X window upper is stacked above lower.
bool Above(const QWidget* upper, const QWidget* lower) {
    const std::vector<std::uint32_t> order = xcb_application::kEnvironment->desktop->Stacking();
    const auto at = [&](const QWidget* widget) {
        return std::find(order.begin(), order.end(), static_cast<std::uint32_t>(widget->winId()));
    };
    return at(upper) != order.end() && at(lower) != order.end() && at(upper) > at(lower);
}

// A dialog whose question button opens a second dialog over it.
class OpeningDialog : public TestDialog {
public:
    OpeningDialog() {
        countdown = -1;
        MapCommand(test_dialog::kAsk, [this] {
            TestDialog inner;
            inner.countdown = -1;
            innerResult = static_cast<int>(inner.DoModal());
        });
    }
    std::atomic<int> innerResult{-1};
};

TEST(QtDesktop, AWindowOpenedOverAnotherStaysAboveWhenItsOwnerIsClicked) {
    platform::QtWindowHost host;
    platform::ScopedWindowHost install{host};
    OpeningDialog dialog;
    std::atomic<bool> done{false};
    std::thread runner([&] {
        dialog.DoModal();
        done = true;
    });
    platform::WindowId outerId = 0;
    ASSERT_TRUE(SpinUntil([&] { return (outerId = host.FindShown(test_dialog::kTemplateId)); }));
    QWidget* outer = host.Widget(outerId);
    QTest::mouseClick(host.ControlWidget(outerId, test_dialog::kAsk), Qt::LeftButton);
    QWidget* inner = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != outer && window->isVisible() && window->isModal()) {
                inner = window;
            }
        }
        // Settled: the owner is clicked only once the window over it has taken the input.
        return inner != nullptr && Above(inner, outer) && inner->isActiveWindow();
    }));
    EXPECT_EQ(inner->parentWidget(), outer) << "owned by the window that opened it";
    EXPECT_EQ(inner->windowModality(), Qt::WindowModal);

    // A click on the owner brings it to the front and activates it, as a window manager does.
    outer->raise();
    outer->activateWindow();
    EXPECT_TRUE(SpinUntil([&] { return Above(inner, outer) && inner->isActiveWindow(); }))
        << "the owner came in front of the window that blocks it";
    QTest::mouseClick(host.ControlWidget(outerId, test_dialog::kConfirm), Qt::LeftButton);
    EXPECT_TRUE(dialog.commands.empty()) << "the blocked owner takes no input";

    inner->close();
    ASSERT_TRUE(SpinUntil([&] { return dialog.innerResult == IDCANCEL; }));
    QTest::mouseClick(host.ControlWidget(outerId, test_dialog::kConfirm), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
    runner.join();
}

// The window manager is told it may resize a window with a sizing border, and only such a one.
TEST(QtDesktop, OnlyASizingBorderLetsTheWindowBeResized) {
    using namespace platform::dlg;
    platform::QtWindowHost host;
    platform::ScopedWindowHost install{host};
    static constexpr platform::ControlTemplate kControls[] = {
        {IDOK, platform::ControlKind::Button, u"確定", 10, 10, 50, 14, DefaultButton},
    };
    // Each case's window has an id and a title of its own, so that the window of the case before
    // cannot be taken for it while it goes.
    const struct {
        std::uint32_t style;
        bool resizable;
        int id;
        const char16_t* title;
    } cases[] = {
        {Caption | ModalFrame | Centred, false, 9003, u"框一"},
        {Caption | Centred, false, 9004, u"框二"},
        {Caption | SizingBorder | Centred, true, 9005, u"框三"},
    };
    for (const auto& [style, resizable, templateId, title] : cases) {
        const std::string shownTitle = platform::Utf16ToUtf8(title);
        const platform::DialogTemplate frame{templateId, title, {}, 120, 60, style, kControls};
        CDialog dialog(frame);
        std::atomic<bool> done{false};
        std::thread runner([&] {
            dialog.DoModal();
            done = true;
        });
        const VirtualDesktop& desktop = *xcb_application::kEnvironment->desktop;
        platform::WindowId id = 0;
        EXPECT_TRUE(SpinUntil([&] {
            id = host.FindShown(frame.id);
            const std::vector<std::string> shown = desktop.ShownWindows(getpid());
            return id != 0 && std::find(shown.begin(), shown.end(), shownTitle) != shown.end();
        })) << style;
        const std::vector<std::string> sizable = desktop.ResizableWindows(getpid());
        EXPECT_EQ(std::find(sizable.begin(), sizable.end(), shownTitle) != sizable.end(), resizable)
            << style;
        if (id != 0) {
            host.Widget(id)->close();
        }
        ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
        runner.join();
    }
}

}  // namespace
