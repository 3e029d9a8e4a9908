#pragma once

#include <span>
#include <string_view>

// The resources of the application shell: the tray menu, and the ids of its strings (in the
// string table, LoadString) and of its icon (the resource "ICON" 1075, a PNG, FindResourceData).
namespace resources {

inline constexpr int kTrayMenu = 1074;
inline constexpr int kTrayIcon = 1075;
inline constexpr int kTooltipString = 101;
inline constexpr int kVersionLabelString = 102;

struct MenuItemResource {
    unsigned id;
    std::u16string_view text;
};

// A menu of one popup.
struct MenuResource {
    int id;
    std::u16string_view popup;
    std::span<const MenuItemResource> items;
};

// The menu of that id, or null.
const MenuResource* FindMenuResource(int id);

}  // namespace resources
