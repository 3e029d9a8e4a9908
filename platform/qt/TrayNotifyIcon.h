#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/CString.h"
#include "gdi/WinTypes.h"

class QSystemTrayIcon;

namespace platform {

struct TrayMenuItem {
    UINT id = 0;
    CString text;
};

// The menu of the icon: one popup, its default item shown bold and chosen by a double-click.
struct TrayMenu {
    CString title;
    std::vector<TrayMenuItem> items;
    std::size_t defaultItem = 0;
};

}  // namespace platform

// The icon of the service in the notification area of the desktop's tray host, with its menu.
// A right-click shows the menu; choosing an item, or double-clicking the icon (the default item),
// hands the item's command to the handler, on the GUI thread. When the tray host goes away and a
// new one comes, the icon is docked there again by itself. Every call belongs on the GUI thread,
// once the GuiApplication exists; the icon goes when the object ends.
class CTrayNotifyIcon {
public:
    using CommandHandler = std::function<void(UINT command)>;

    CTrayNotifyIcon();
    ~CTrayNotifyIcon();
    CTrayNotifyIcon(const CTrayNotifyIcon&) = delete;
    CTrayNotifyIcon& operator=(const CTrayNotifyIcon&) = delete;

    // Adds the icon (a PNG or JPEG image) with its tooltip (at most 127 characters) and menu.
    // FALSE when no tray host is there to take it; nothing is left behind then.
    BOOL Create(const platform::TrayMenu& menu, const CString& tooltip, std::string_view image,
                CommandHandler handler);
    BOOL SetIcon(std::string_view image);
    BOOL SetTooltipText(const CString& tooltip);
    // Replaces the handler; an empty one drops the commands.
    void SetCommandHandler(CommandHandler handler);
    void RemoveIcon();
    BOOL IsShown() const;

    // For tests: the Qt icon (its menu is contextMenu()), or null.
    QSystemTrayIcon* QtIcon() const;

    class Core;

private:
    std::unique_ptr<Core> core_;
};
