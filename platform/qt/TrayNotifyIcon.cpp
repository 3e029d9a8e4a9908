/*
 * Puts an icon with a tooltip and a menu into the system tray and turns the user's actions on it
 * into command numbers. Create builds the menu and the icon inside Core, and both the menu actions
 * and a double-click end in Core::Command, which calls the current handler. An existing icon is
 * the condition for changing the picture or tooltip and for the methods that imitate the user. All
 * of it works on Qt GUI objects and so belongs on the GUI thread.
 */
#include "qt/TrayNotifyIcon.h"

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "QtBridge.h"

namespace {

constexpr int kMostTooltipCharacters = 127;

// No format is named, so Qt detects it from the data. Bytes that cannot be decoded give an empty
// icon rather than an error.
QIcon IconOf(std::string_view image) {
    QPixmap pixmap;
    pixmap.loadFromData(reinterpret_cast<const uchar*>(image.data()),
                        static_cast<uint>(image.size()));
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QString TooltipOf(const CString& tooltip) {
    // A tooltip of 130 characters keeps its first 127; a shorter one passes unchanged.
    return platform::ToQString(tooltip.Left(kMostTooltipCharacters));
}

}  // namespace

class CTrayNotifyIcon::Core {
public:
    // Declared before the icon so that it is destroyed after it: QSystemTrayIcon uses its context
    // menu but does not own it.
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<QSystemTrayIcon> icon;
    CommandHandler handler;
    // Zero stands for no default item, and a double-click then sends nothing.
    UINT defaultCommand = 0;

    void Command(UINT command) const {
        if (handler) {
            handler(command);
        }
    }
};

CTrayNotifyIcon::CTrayNotifyIcon() : core_(std::make_unique<Core>()) {}

CTrayNotifyIcon::~CTrayNotifyIcon() {
    RemoveIcon();
}

BOOL CTrayNotifyIcon::Create(const platform::TrayMenu& menu, const CString& tooltip,
                             std::string_view image, CommandHandler handler) {
    // Runs before the check for a tray host, so a failed Create also takes away an icon shown
    // earlier. The previous handler stays in that case.
    RemoveIcon();
    if (TrayHostAvailable() == FALSE) {
        return FALSE;
    }
    Core& core = *core_;
    core.handler = std::move(handler);
    core.menu = std::make_unique<QMenu>();
    core.menu->setTitle(platform::ToQString(menu.title));
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const UINT command = menu.items[i].id;
        QAction* action = core.menu->addAction(platform::ToQString(menu.items[i].text));
        // Capturing Core by reference holds because Core owns the menu, and with it the action.
        // The handler is looked up at click time, not stored in the connection.
        QObject::connect(action, &QAction::triggered, [&core, command] { core.Command(command); });
        // A default position past the end matches no item: with three items and position 3, none
        // is bold and defaultCommand stays 0.
        if (i == menu.defaultItem) {
            core.menu->setDefaultAction(action);
            core.defaultCommand = command;
        }
    }
    core.icon = std::make_unique<QSystemTrayIcon>(IconOf(image));
    core.icon->setToolTip(TooltipOf(tooltip));
    core.icon->setContextMenu(core.menu.get());
    QObject::connect(core.icon.get(), &QSystemTrayIcon::activated,
                     [&core](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::DoubleClick && core.defaultCommand != 0) {
                             core.Command(core.defaultCommand);
                         }
                     });
    core.icon->show();
    return TRUE;
}

BOOL CTrayNotifyIcon::SetIcon(std::string_view image) {
    if (!core_->icon) {
        return FALSE;
    }
    core_->icon->setIcon(IconOf(image));
    return TRUE;
}

BOOL CTrayNotifyIcon::SetTooltipText(const CString& tooltip) {
    if (!core_->icon) {
        return FALSE;
    }
    core_->icon->setToolTip(TooltipOf(tooltip));
    return TRUE;
}

// Takes effect at once for an existing menu, without new connections. A later successful Create
// replaces the handler again.
void CTrayNotifyIcon::SetCommandHandler(CommandHandler handler) {
    core_->handler = std::move(handler);
}

void CTrayNotifyIcon::RemoveIcon() {
    // The icon goes first, as it still points to the menu. The handler is left in place.
    core_->icon.reset();
    core_->menu.reset();
    core_->defaultCommand = 0;
}

BOOL CTrayNotifyIcon::IsShown() const {
    return core_->icon && core_->icon->isVisible() ? TRUE : FALSE;
}

BOOL CTrayNotifyIcon::TrayHostAvailable() {
    // The application is tested first, because Qt must not be asked about the tray before one
    // exists.
    return QApplication::instance() != nullptr && QSystemTrayIcon::isSystemTrayAvailable() ? TRUE
                                                                                           : FALSE;
}

// Reads everything back from the Qt objects, so a tooltip appears here as already cut to its
// limit.
std::optional<platform::TrayShown> CTrayNotifyIcon::Shown() const {
    const Core& core = *core_;
    if (!core.icon) {
        return std::nullopt;
    }
    platform::TrayShown shown;
    shown.tooltip = platform::FromQString(core.icon->toolTip());
    shown.hasPicture = !core.icon->icon().isNull();
    const QMenu* menu = core.icon->contextMenu();
    if (menu == nullptr) {
        return shown;
    }
    shown.menuTitle = platform::FromQString(menu->title());
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        shown.items.push_back(platform::FromQString(actions[i]->text()));
        if (actions[i] == menu->defaultAction()) {
            shown.defaultItem = static_cast<std::size_t>(i);
        }
    }
    return shown;
}

BOOL CTrayNotifyIcon::ChooseMenuItem(std::size_t position) {
    const QMenu* menu = core_->icon ? core_->icon->contextMenu() : nullptr;
    if (menu == nullptr || position >= static_cast<std::size_t>(menu->actions().size())) {
        return FALSE;
    }
    // Fires the same triggered signal as a user's choice, so the command reaches the handler
    // before this returns.
    menu->actions().at(static_cast<qsizetype>(position))->trigger();
    return TRUE;
}

BOOL CTrayNotifyIcon::DoubleClick() {
    if (!core_->icon) {
        return FALSE;
    }
    // Emitting the signal directly runs the handler connected in Create. The result is TRUE even
    // when there is no default command to send.
    emit core_->icon->activated(QSystemTrayIcon::DoubleClick);
    return TRUE;
}
