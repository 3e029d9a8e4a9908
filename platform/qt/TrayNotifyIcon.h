#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/CString.h"
#include "gdi/WinTypes.h"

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

// What the icon shows, as the tray host is given it: its tooltip, whether it has a picture, and
// its menu (the title, the items' texts, the position of the bold default item, if any).
struct TrayShown {
    CString tooltip;
    bool hasPicture = false;
    CString menuTitle;
    std::vector<CString> items;
    std::optional<std::size_t> defaultItem;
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

    // Whether a tray host is there to take an icon.
    static BOOL TrayHostAvailable();

    // For tests, as the user works the icon: what it shows (nothing without an icon); choosing
    // the menu item at a position; a double-click on the icon. FALSE without an icon or item.
    std::optional<platform::TrayShown> Shown() const;
    BOOL ChooseMenuItem(std::size_t position);
    BOOL DoubleClick();

    class Core;

private:
    std::unique_ptr<Core> core_;
};
