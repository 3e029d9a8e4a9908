/*
 * Gives callers on any thread a plain way to read the Qt dialogs and to act on them as a user
 * would. Each query or input method wraps its work in a lambda and hands it to OnGui, which runs
 * it on the GUI thread and returns the result by value. Input is sent as Qt events to the widget
 * that the host looks up by window and control id. WaitUntil stays on the caller's thread and
 * polls, so a caller can send input and then wait for its effect.
 */
#include "qt/HostProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QThread>
#include <array>
#include <thread>
#include <utility>

#include "qt/QtWindowHost.h"

namespace platform {
namespace {

// Runs the call on the GUI thread and hands back its result.
template <typename Call>
auto OnGui(Call call) {
    QCoreApplication* application = QCoreApplication::instance();
    // A blocking queued call from the GUI thread to itself would deadlock, so there, or with no
    // application object, the call runs in place.
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        return call();
    }
    // The result is built empty first and filled by the queued call, so the call's return type
    // must be default-constructible and assignable.
    decltype(call()) result{};
    // Capturing locals by reference works because this thread waits until the GUI thread has run
    // the lambda; the GUI thread must therefore be handling events.
    QMetaObject::invokeMethod(
        application, [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}

void SendMouse(QWidget* widget, QEvent::Type type) {
    const QPointF centre = QRectF(widget->rect()).center();
    // The buttons argument is the state after the event: the left button is held during a press
    // and no longer held on its release.
    QMouseEvent event(type, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

struct NamedKey {
    UINT virtualKey;
    int key;
    const char* text;
};

constexpr std::array kNamedKeys{
    NamedKey{VK_RETURN, Qt::Key_Return, "\r"}, NamedKey{VK_ESCAPE, Qt::Key_Escape, "\x1b"},
    NamedKey{VK_TAB, Qt::Key_Tab, "\t"},       NamedKey{VK_BACK, Qt::Key_Backspace, "\b"},
    NamedKey{VK_SPACE, Qt::Key_Space, " "},
};

// The Qt key and text of a key the probe types; key 0 for one it has none for.
std::pair<int, QString> QtKeyOf(UINT virtualKey) {
    // Qt's codes for digits and capital letters equal their character codes, so 'A' (65) passes
    // through as Qt::Key_A with the text "a", matching a key typed without Shift.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) {
        return {static_cast<int>(virtualKey), QString(QChar(virtualKey)).toLower()};
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.virtualKey == virtualKey) {
            return {named.key, QString::fromLatin1(named.text)};
        }
    }
    return {0, QString()};
}

// Pairs each result id with the Qt button that gives it; AnswerMessageBox returns false for an id
// not listed here.
const std::array<std::pair<int, QMessageBox::StandardButton>, 5> kBoxButtons{{
    {IDOK, QMessageBox::Ok},
    {IDCANCEL, QMessageBox::Cancel},
    {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},
    {IDRETRY, QMessageBox::Retry},
}};

}  // namespace

// Only a reference is kept, so the host must outlive the probe.
HostProbe::HostProbe(QtWindowHost& host) : host_(host) {}

std::vector<HostProbe::Window> HostProbe::Windows() const {
    return OnGui([this] {
        std::vector<Window> windows;
        for (const WindowId id : host_.Dialogs()) {
            const QWidget* widget = host_.Widget(id);
            // A dialog without a widget is still listed, as not visible.
            windows.push_back({id, host_.TemplateOf(id), widget != nullptr && widget->isVisible()});
        }
        return windows;
    });
}

WindowId HostProbe::FindShown(int templateId) const {
    return OnGui([this, templateId] { return host_.FindShown(templateId); });
}

std::optional<CString> HostProbe::Text(WindowId id, int controlId) const {
    return OnGui([this, id, controlId]() -> std::optional<CString> {
        const ControlState* control = host_.Control(id, controlId);
        // The text is copied out while still on the GUI thread, so the caller never holds a
        // pointer into state that a later update changes.
        return control != nullptr ? std::optional<CString>(control->text) : std::nullopt;
    });
}

std::optional<bool> HostProbe::Visible(WindowId id, int controlId) const {
    return OnGui([this, id, controlId]() -> std::optional<bool> {
        const ControlState* control = host_.Control(id, controlId);
        return control != nullptr ? std::optional<bool>(control->visible) : std::nullopt;
    });
}

std::optional<CString> HostProbe::PictureText(WindowId id, int controlId) const {
    return OnGui([this, id, controlId]() -> std::optional<CString> {
        const ControlState* control = host_.Control(id, controlId);
        return control != nullptr ? std::optional<CString>(control->pictureText) : std::nullopt;
    });
}

int HostProbe::FindShowing(WindowId id, const CString& text) const {
    // Capturing text by reference avoids a copy and is valid because OnGui returns only after the
    // lambda has run.
    return OnGui([this, id, &text] { return host_.ControlShowing(id, text); });
}

bool HostProbe::Click(WindowId id, int controlId) {
    return OnGui([this, id, controlId] {
        QWidget* widget = host_.ControlWidget(id, controlId);
        if (widget == nullptr || !widget->isVisible()) {
            return false;
        }
        SendMouse(widget, QEvent::MouseButtonPress);
        SendMouse(widget, QEvent::MouseButtonRelease);
        // True means both events were delivered, not that the control acted on them.
        return true;
    });
}

bool HostProbe::PressKey(WindowId id, int controlId, UINT virtualKey) {
    return OnGui([this, id, controlId, virtualKey] {
        QWidget* widget = controlId == 0 ? host_.Widget(id) : host_.ControlWidget(id, controlId);
        const auto [key, text] = QtKeyOf(virtualKey);
        // An unmapped key is refused before anything is sent, so no half-finished key stroke
        // reaches the widget.
        if (widget == nullptr || key == 0) {
            return false;
        }
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(widget, &release);
        return true;
    });
}

bool HostProbe::Choose(WindowId id, int controlId, int item) {
    return OnGui([this, id, controlId, item] {
        auto* combo = qobject_cast<QComboBox*>(host_.ControlWidget(id, controlId));
        // The cast gives null for a missing control as well as for one that is not a combo box.
        // With three entries, items 0 to 2 are accepted.
        if (combo == nullptr || item < 0 || item >= combo->count()) {
            return false;
        }
        combo->setCurrentIndex(item);
        // Qt does not emit this signal for setCurrentIndex, so it is raised by hand, after the
        // index is set so that handlers see the new choice.
        emit combo->activated(item);  // what the user's choice in the list signals
        return true;
    });
}

bool HostProbe::Close(WindowId id) {
    return OnGui([this, id] {
        QWidget* widget = host_.Widget(id);
        // The comma drops the answer of close(), which is false when the dialog ignores the
        // request; true here means only that the request was made.
        return widget != nullptr && (widget->close(), true);
    });
}

std::vector<MessageBoxRequest> HostProbe::MessageBoxes() const {
    return OnGui([this] { return host_.ShownBoxes(); });
}

bool HostProbe::HasOpenBox() const {
    return OnGui([this] { return host_.OpenBox() != nullptr; });
}

bool HostProbe::AnswerMessageBox(int result) {
    return OnGui([this, result] {
        auto* box = qobject_cast<QMessageBox*>(host_.OpenBox());
        if (box == nullptr) {
            return false;
        }
        for (const auto& [id, standard] : kBoxButtons) {
            if (id != result) {
                continue;
            }
            // A box without the wanted button gives null, and the loop runs out: IDYES on a box
            // with only OK returns false and leaves the box open.
            if (QAbstractButton* button = box->button(standard)) {
                SendMouse(button, QEvent::MouseButtonPress);
                SendMouse(button, QEvent::MouseButtonRelease);
                return true;
            }
        }
        return false;
    });
}

bool HostProbe::WaitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QCoreApplication* application = QCoreApplication::instance();
    const bool onGui = application != nullptr && QThread::currentThread() == application->thread();
    // The condition runs on the calling thread and is tested before the deadline, so one that
    // already holds succeeds even with a time-out of zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (onGui) {
            // Sleeping here would stall the very updates being waited for; the 10 ms limit brings
            // control back to test the condition and the deadline.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return true;
}

}  // namespace platform
