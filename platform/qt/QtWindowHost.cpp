/*
 * Shows dialogs and message boxes as Qt widgets on behalf of code that runs on other threads.
 * Create, Update, Destroy and PassKey copy their arguments into calls queued to Core, a QObject
 * that lives on the GUI thread and owns the widgets in two maps keyed by window id. Qt runs calls
 * queued from one thread in the order they were posted, so a window is created before its updates
 * arrive. Answers to a box travel back through its WindowLink. The lookup methods read the maps
 * directly and therefore belong on the GUI thread.
 */
#include "qt/QtWindowHost.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <map>
#include <memory>
#include <utility>

#include "base/Clock.h"
#include "gdi/QtBridge.h"
#include "qt/HostDialog.h"
#include "window/MessageLoop.h"

namespace platform {
namespace {

// Ties a Qt standard button to the result code the caller expects and to the label that replaces
// Qt's own.
struct BoxButton {
    QMessageBox::StandardButton button;
    int result;
    const char16_t* text;
};

std::vector<BoxButton> ButtonsOf(unsigned type) {
    const BoxButton ok{QMessageBox::Ok, IDOK, u"確定"};
    const BoxButton cancel{QMessageBox::Cancel, IDCANCEL, u"取消"};
    const BoxButton yes{QMessageBox::Yes, IDYES, u"是"};
    const BoxButton no{QMessageBox::No, IDNO, u"否"};
    const BoxButton retry{QMessageBox::Retry, IDRETRY, u"重試"};
    // The low four bits select the button set, so MB_YESNO | MB_ICONWARNING still gives yes and
    // no. An unlisted value gets the single OK button, as MB_OK does.
    switch (type & 0xF) {
        case MB_OKCANCEL:
            return {ok, cancel};
        case MB_YESNOCANCEL:
            return {yes, no, cancel};
        case MB_YESNO:
            return {yes, no};
        case MB_RETRYCANCEL:
            return {retry, cancel};
        default:
            return {ok};
    }
}

QMessageBox::Icon IconOf(unsigned type) {
    // The icon sits in the next four bits, apart from the button set, so both can be read from the
    // same type value.
    switch (type & 0xF0) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

// Lives on the GUI thread; every call from a window's thread is queued to it.
class QtWindowHost::Core : public QObject {
public:
    struct Box {
        WindowLink link;
        WindowState state;
        std::unique_ptr<QMessageBox> box;
    };

    std::map<WindowId, std::unique_ptr<HostDialog>> dialogs;
    std::map<WindowId, Box> boxes;
    std::vector<MessageBoxRequest> shownBoxes;

    // Looks among the dialogs only, so an owner id that is unknown or belongs to a message box
    // yields null and the new window gets no parent.
    QWidget* OwnerWidget(WindowId owner) const {
        const auto found = dialogs.find(owner);
        return found != dialogs.end() ? found->second.get() : nullptr;
    }

    void Create(const WindowLink& link, const WindowUpdate& initial) {
        if (initial.window.kind == WindowKind::MessageBox) {
            CreateBox(link, initial.window);
            return;
        }
        // Owned by the window that opened it: kept above it, and modal to it alone.
        dialogs[link.id] =
            std::make_unique<HostDialog>(link, initial, OwnerWidget(initial.window.owner));
    }

    void CreateBox(const WindowLink& link, const WindowState& state) {
        auto box = std::make_unique<QMessageBox>(OwnerWidget(state.owner));
        box->setWindowTitle(ToQString(state.box.caption));
        // Without this Qt guesses the format, and a message that looks like markup would be
        // rendered instead of shown literally.
        box->setTextFormat(Qt::PlainText);
        box->setText(ToQString(state.box.text));
        box->setIcon(IconOf(state.box.type));
        box->setWindowModality(Qt::WindowModal);  // blocks its owner window only
        // The finished handler keeps its own copy of this table, since the local one is gone by
        // the time the user answers.
        std::map<QAbstractButton*, int> results;
        for (const BoxButton& button : ButtonsOf(state.box.type)) {
            QPushButton* added = box->addButton(button.button);
            added->setText(ToQString(CString(button.text)));
            results[added] = button.result;
        }
        // Used when the box is finished without one of the added buttons being recorded as
        // clicked: a plain OK box answers IDOK, an OK/Cancel box IDCANCEL.
        const int fallback = (state.box.type & 0xF) == MB_OK ? IDOK : IDCANCEL;
        // The raw pointer is taken before the unique_ptr moves into the map; the handler and the
        // show() call below still need it.
        QMessageBox* shown = box.get();
        connect(shown, &QMessageBox::finished, this, [link, shown, results, fallback] {
            const auto found = results.find(shown->clickedButton());
            InputEvent event = InputEvent::Of(InputEvent::Type::BoxAnswer);
            event.value = found != results.end() ? found->second : fallback;
            link.Post(std::move(event));
        });
        boxes[link.id] = {link, state, std::move(box)};
        // Entries are never removed, so the list still holds a request after its box has closed.
        shownBoxes.push_back(state.box);
        if (state.visible) {
            shown->show();
        }
    }

    // An id found in neither map is ignored, so an update for a window already destroyed does
    // nothing. For a box only the visibility is applied to the widget; its text and buttons stay
    // as created.
    void Update(const WindowUpdate& update) {
        if (const auto dialog = dialogs.find(update.window.id); dialog != dialogs.end()) {
            dialog->second->Apply(update);
            return;
        }
        if (const auto box = boxes.find(update.window.id); box != boxes.end()) {
            box->second.state = update.window;
            box->second.box->setVisible(update.window.visible);
        }
    }

    // The windows a closing owner still has keep living on their own: the maps own them, not Qt.
    void ReleaseOwned(QWidget* owner) {
        // The flags are passed back in because setParent without them would reset the window's
        // flags.
        const auto release = [owner](QWidget* window) {
            if (window->parentWidget() == owner) {
                window->setParent(nullptr, window->windowFlags());
            }
        };
        for (auto& [id, dialog] : dialogs) {
            release(dialog.get());
        }
        for (auto& [id, box] : boxes) {
            release(box.box.get());
        }
    }

    void Destroy(WindowId id) {
        if (const auto dialog = dialogs.find(id); dialog != dialogs.end()) {
            // Must come before the erase: a Qt parent deletes its children, and a window still
            // parented here would then be deleted a second time by its own unique_ptr.
            ReleaseOwned(dialog->second.get());
            dialogs.erase(dialog);
        }
        if (const auto box = boxes.find(id); box != boxes.end()) {
            // Cuts the finished handler off first, so that tearing the box down cannot post an
            // answer.
            box->second.box->disconnect(this);
            boxes.erase(box);
        }
    }

    QWidget* Widget(WindowId id) const {
        if (const auto dialog = dialogs.find(id); dialog != dialogs.end()) {
            return dialog->second.get();
        }
        if (const auto box = boxes.find(id); box != boxes.end()) {
            return box->second.box.get();
        }
        return nullptr;
    }
};

// Must run on the GUI thread, because Core takes the thread it is built on as its own and every
// queued call is delivered there.
QtWindowHost::QtWindowHost() : core_(std::make_unique<Core>()) {
    // A modal run on the GUI thread itself (a box of the tray code) keeps Qt's events flowing,
    // which also draws its own window.
    MessageLoop& loop = MessageLoop::Current();
    Core* core = core_.get();
    // The empty queued call does no work; its arrival is what makes a waiting processEvents
    // return, so that the message loop looks at its queue again.
    loop.Queue()->SetWaker([core] {
        QMetaObject::invokeMethod(
            core, [] {}, Qt::QueuedConnection);
    });
    loop.SetWaiter([queue = loop.Queue()](std::optional<Milliseconds> deadline) {
        // Posted events first: inside a handler of one, the event loop would hold them back.
        QCoreApplication::sendPostedEvents();
        const Milliseconds now = CurrentClock().Now();
        // Checked after the posted events have run, since one of them may have put a message in
        // the queue. A deadline equal to now counts as reached.
        if (queue->HasMessages() || (deadline && *deadline <= now)) {
            return;
        }
        QEventLoop wait;
        if (deadline) {
            // Bounds the wait: with a deadline of 1500 and a clock at 1200 the timer fires after
            // 300 ms. Its context is the local event loop, so it is dropped if something else ends
            // the wait earlier.
            QTimer::singleShot(std::chrono::milliseconds(*deadline - now), &wait, [] {});
        }
        wait.processEvents(QEventLoop::WaitForMoreEvents);
    });
}

// Both hooks are cleared before core_ is destroyed, since the waker holds a raw pointer to it.
// MessageLoop::Current() must give the same loop here as in the constructor.
QtWindowHost::~QtWindowHost() {
    MessageLoop& loop = MessageLoop::Current();
    loop.SetWaiter(nullptr);
    loop.Queue()->SetWaker(nullptr);
}

// The link and the update are captured by value, because the caller's references may be gone when
// the GUI thread gets to them. Qt discards the call if Core is destroyed first.
void QtWindowHost::Create(const WindowLink& link, const WindowUpdate& initial) {
    QMetaObject::invokeMethod(
        core_.get(), [core = core_.get(), link, initial] { core->Create(link, initial); },
        Qt::QueuedConnection);
}

void QtWindowHost::Update(const WindowUpdate& update) {
    QMetaObject::invokeMethod(
        core_.get(), [core = core_.get(), update] { core->Update(update); }, Qt::QueuedConnection);
}

void QtWindowHost::Destroy(WindowId id) {
    QMetaObject::invokeMethod(
        core_.get(), [core = core_.get(), id] { core->Destroy(id); }, Qt::QueuedConnection);
}

// Only the key's token travels to the dialog. If the dialog has been destroyed meanwhile, the key
// is dropped.
void QtWindowHost::PassKey(WindowId id, const KeyInput& key) {
    QMetaObject::invokeMethod(
        core_.get(),
        [core = core_.get(), id, token = key.token] {
            if (const auto dialog = core->dialogs.find(id); dialog != core->dialogs.end()) {
                dialog->second->Replay(token);
            }
        },
        Qt::QueuedConnection);
}

QImage QtWindowHost::Grab(WindowId id) {
    QImage image;
    // Capturing the local image by reference works because both paths below finish the lambda
    // before Grab returns.
    const auto grab = [core = core_.get(), id, &image] {
        if (QWidget* widget = core->Widget(id)) {
            image = widget->grab().toImage();
        }
    };
    // A blocking queued call to one's own thread would deadlock, so the GUI thread runs the lambda
    // directly.
    if (QThread::currentThread() == core_->thread()) {
        grab();
    } else {
        QMetaObject::invokeMethod(core_.get(), grab, Qt::BlockingQueuedConnection);
    }
    return image;
}

QWidget* QtWindowHost::Widget(WindowId id) const {
    return core_->Widget(id);
}

QWidget* QtWindowHost::ControlWidget(WindowId id, int controlId) const {
    const auto dialog = core_->dialogs.find(id);
    return dialog != core_->dialogs.end() ? dialog->second->ControlWidget(controlId) : nullptr;
}

WindowId QtWindowHost::FindShown(int templateId) const {
    WindowId newest = 0;
    for (const auto& [id, dialog] : core_->dialogs) {
        if (dialog->State().templateId == templateId && dialog->isVisible()) {
            // The highest id counts as the newest: with 2 and 4 visible and 7 hidden, the result
            // is 4.
            newest = std::max(newest, id);
        }
    }
    return newest;
}

std::vector<WindowId> QtWindowHost::Dialogs() const {
    std::vector<WindowId> ids;
    for (const auto& [id, dialog] : core_->dialogs) {
        ids.push_back(id);
    }
    return ids;
}

// Gives 0 for an unknown id and also for a message box, which is not among the dialogs.
int QtWindowHost::TemplateOf(WindowId id) const {
    const auto dialog = core_->dialogs.find(id);
    return dialog != core_->dialogs.end() ? dialog->second->State().templateId : 0;
}

const ControlState* QtWindowHost::Control(WindowId id, int controlId) const {
    const auto dialog = core_->dialogs.find(id);
    return dialog != core_->dialogs.end() ? dialog->second->Control(controlId) : nullptr;
}

int QtWindowHost::ControlShowing(WindowId id, const CString& text) const {
    const auto dialog = core_->dialogs.find(id);
    return dialog != core_->dialogs.end() ? dialog->second->ControlShowing(text) : 0;
}

// The reference is to Core's live list, which grows when another box is created; copy it to keep a
// fixed view.
const std::vector<MessageBoxRequest>& QtWindowHost::ShownBoxes() const {
    return core_->shownBoxes;
}

// With several boxes visible, the one with the lowest id is returned, as the map is ordered by id.
QWidget* QtWindowHost::OpenBox() const {
    for (const auto& [id, box] : core_->boxes) {
        if (box.box->isVisible()) {
            return box.box.get();
        }
    }
    return nullptr;
}

}  // namespace platform
