/*
 * Runs the process's Qt application and lets other code wait on conditions while windows go on
 * handling events. Stop signals arrive as readable data on a descriptor, which a socket notifier
 * turns into a handler call on the event loop. Other threads reach the GUI through calls queued to
 * the application object: WakeUp queues an empty one to end a wait, RunOnGui a real one whose end
 * it awaits.
 */
#include "qt/GuiApplication.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <optional>

#include "QtBridge.h"
#include "base/StopSignals.h"

namespace platform {

// Member order matters: destruction runs backwards, so the notifier goes before the pipe whose
// descriptor it watches, and both before the application.
class GuiApplication::Core {
public:
    Core(int& argc, char** argv, StopSignals stop) : application(argc, argv) {
        QApplication::setQuitOnLastWindowClosed(false);
        if (stop == StopSignals::Take) {
            stopSignals.emplace();
        }
        if (stopSignals && stopSignals->ReadFd() >= 0) {
            notifier =
                std::make_unique<QSocketNotifier>(stopSignals->ReadFd(), QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
                if (stopSignals->Take() != 0 && onStop) {
                    onStop();
                }
            });
        }
    }

    QApplication application;
    std::optional<StopSignalPipe> stopSignals;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> onStop;
};

GuiApplication::GuiApplication(int& argc, char** argv, StopSignals stop)
    : core_(std::make_unique<Core>(argc, argv, stop)) {}

GuiApplication::~GuiApplication() = default;

void GuiApplication::OnStopSignal(std::function<void()> handler) {
    core_->onStop = std::move(handler);
}

void GuiApplication::SetWindowIcon(std::string_view image) {
    QPixmap pixmap;
    if (pixmap.loadFromData(reinterpret_cast<const uchar*>(image.data()),
                            static_cast<uint>(image.size()))) {
        QApplication::setWindowIcon(QIcon(pixmap));
    }
}

void GuiApplication::ProcessEventsUntil(const std::function<bool()>& done) {
    while (!done()) {
        // Posted events may already make done() true; testing it again afterwards avoids going to
        // sleep with nothing left to wake the loop.
        QCoreApplication::sendPostedEvents();
        if (done()) {
            return;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

bool GuiApplication::ProcessEventsUntil(const std::function<bool()>& done,
                                        std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        // Tested only after done() has failed, so a condition met late still counts as success.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void GuiApplication::WakeUp() {
    QMetaObject::invokeMethod(
        &core_->application, [] {}, Qt::QueuedConnection);
}

void GuiApplication::RunOnGui(const std::function<void()>& call) {
    // A blocking queued call to the caller's own thread would wait for itself for ever, so it runs
    // directly.
    if (QThread::currentThread() == core_->application.thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(&core_->application, call, Qt::BlockingQueuedConnection);
}

Bitmap GuiApplication::GrabScreen() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? FromQImage(screen->grabWindow(0).toImage()) : Bitmap();
}

}  // namespace platform
