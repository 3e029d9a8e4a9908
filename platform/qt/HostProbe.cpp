#include "qt/HostProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <future>
#include <memory>

#include "qt/QtWindowHost.h"

namespace platform {
namespace {

constexpr std::chrono::seconds kGuiPatience{5};

void Press(QWidget* widget) {
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(centre);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

QMessageBox::StandardButton StandardButtonOf(int result) {
    switch (result) {
        case IDOK:
            return QMessageBox::Ok;
        case IDCANCEL:
            return QMessageBox::Cancel;
        case IDYES:
            return QMessageBox::Yes;
        case IDNO:
            return QMessageBox::No;
        case IDRETRY:
            return QMessageBox::Retry;
        default:
            return QMessageBox::NoButton;
    }
}

}  // namespace

HostProbe::HostProbe(QtWindowHost& host) : host_(host) {}

HostProbe::~HostProbe() = default;

void HostProbe::Create(const WindowLink& link, const WindowUpdate& initial) {
    {
        const std::lock_guard lock(mutex_);
        windows_[link.id] = {initial, false};
    }
    host_.Create(link, initial);
}

void HostProbe::Update(const WindowUpdate& update) {
    {
        const std::lock_guard lock(mutex_);
        const auto found = windows_.find(update.window.id);
        if (found != windows_.end()) {
            Window& window = found->second;
            window.state.window = update.window;
            for (const ControlState& control : update.controls) {
                for (ControlState& kept : window.state.controls) {
                    if (kept.index == control.index) {
                        kept = control;
                    }
                }
            }
        }
    }
    changed_.notify_all();
    host_.Update(update);
}

void HostProbe::Shown(WindowId id) {
    {
        const std::lock_guard lock(mutex_);
        const auto found = windows_.find(id);
        if (found != windows_.end()) {
            found->second.shown = true;
            if (found->second.state.window.kind == WindowKind::MessageBox) {
                boxes_.push_back(found->second.state.window.box);
            }
        }
    }
    changed_.notify_all();
    host_.Shown(id);
}

void HostProbe::Destroy(WindowId id) {
    {
        const std::lock_guard lock(mutex_);
        windows_.erase(id);
    }
    changed_.notify_all();
    host_.Destroy(id);
}

void HostProbe::PassKey(WindowId id, const KeyInput& key) {
    host_.PassKey(id, key);
}

WindowId HostProbe::Newest(int templateId) const {
    WindowId newest = 0;
    for (const auto& [id, window] : windows_) {
        const WindowState& state = window.state.window;
        if (window.shown && state.visible && state.kind == WindowKind::Dialog &&
            state.templateId == templateId) {
            newest = id;
        }
    }
    return newest;
}

WindowId HostProbe::OpenBox() const {
    WindowId newest = 0;
    for (const auto& [id, window] : windows_) {
        if (window.shown && window.state.window.kind == WindowKind::MessageBox) {
            newest = id;
        }
    }
    return newest;
}

std::vector<int> HostProbe::ShownTemplates() const {
    const std::lock_guard lock(mutex_);
    std::vector<int> shown;
    for (const auto& [id, window] : windows_) {
        const WindowState& state = window.state.window;
        if (window.shown && state.visible && state.kind == WindowKind::Dialog) {
            shown.push_back(state.templateId);
        }
    }
    return shown;
}

std::optional<ControlState> HostProbe::Control(int templateId, int controlId) const {
    const std::lock_guard lock(mutex_);
    const auto found = windows_.find(Newest(templateId));
    if (found == windows_.end()) {
        return std::nullopt;
    }
    for (const ControlState& control : found->second.state.controls) {
        if (control.id == controlId) {
            return control;
        }
    }
    return std::nullopt;
}

std::vector<MessageBoxRequest> HostProbe::Boxes() const {
    const std::lock_guard lock(mutex_);
    return boxes_;
}

bool HostProbe::WaitShown(int templateId, Timeout timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return Newest(templateId) != 0; });
}

bool HostProbe::WaitBox(Timeout timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return OpenBox() != 0; });
}

bool HostProbe::OnGuiThread(std::function<bool()> action) {
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    QMetaObject::invokeMethod(
        qApp, [done, action = std::move(action)] { done->set_value(action()); },
        Qt::QueuedConnection);
    if (result.wait_for(kGuiPatience) != std::future_status::ready) {
        return false;
    }
    return result.get();
}

bool HostProbe::Click(int templateId, int controlId) {
    WindowId id = 0;
    {
        const std::lock_guard lock(mutex_);
        id = Newest(templateId);
    }
    return id != 0 && OnGuiThread([this, id, controlId] {
               QWidget* widget = host_.ControlWidget(id, controlId);
               if (widget == nullptr || !widget->isVisible()) {
                   return false;
               }
               Press(widget);
               return true;
           });
}

bool HostProbe::Key(int templateId, const std::string& key) {
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(key));
    WindowId id = 0;
    {
        const std::lock_guard lock(mutex_);
        id = Newest(templateId);
    }
    if (id == 0 || sequence.isEmpty()) {
        return false;
    }
    const QKeyCombination combination = sequence[0];
    return OnGuiThread([this, id, combination] {
        QWidget* window = host_.Widget(id);
        if (window == nullptr) {
            return false;
        }
        QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
        const Qt::Key qtKey = combination.key();
        const QString text = qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde &&
                                     combination.keyboardModifiers() == Qt::NoModifier
                                 ? QString(QChar(static_cast<int>(qtKey))).toLower()
                                 : QString();
        QKeyEvent press(QEvent::KeyPress, qtKey, combination.keyboardModifiers(), text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, combination.keyboardModifiers(), text);
        QApplication::sendEvent(target, &release);
        return true;
    });
}

bool HostProbe::Choose(int templateId, int controlId, int item) {
    WindowId id = 0;
    {
        const std::lock_guard lock(mutex_);
        id = Newest(templateId);
    }
    return id != 0 && OnGuiThread([this, id, controlId, item] {
               auto* combo = qobject_cast<QComboBox*>(host_.ControlWidget(id, controlId));
               if (combo == nullptr || item < 0 || item >= combo->count()) {
                   return false;
               }
               combo->setCurrentIndex(item);
               emit combo->activated(item);
               return true;
           });
}

bool HostProbe::Close(int templateId) {
    WindowId id = 0;
    {
        const std::lock_guard lock(mutex_);
        id = Newest(templateId);
    }
    return id != 0 && OnGuiThread([this, id] {
               QWidget* window = host_.Widget(id);
               return window != nullptr && (window->close(), true);
           });
}

bool HostProbe::Answer(int result) {
    WindowId id = 0;
    {
        const std::lock_guard lock(mutex_);
        id = OpenBox();
    }
    const QMessageBox::StandardButton standard = StandardButtonOf(result);
    return id != 0 && standard != QMessageBox::NoButton && OnGuiThread([this, id, standard] {
               auto* box = qobject_cast<QMessageBox*>(host_.Widget(id));
               QAbstractButton* button = box != nullptr ? box->button(standard) : nullptr;
               if (button == nullptr) {
                   return false;
               }
               button->click();
               return true;
           });
}

}  // namespace platform
