/*
 * Keeps the tray menu as constant data and finds it by id, so a returned pointer stays valid for
 * the whole run.
 */
#include "resources/ShellResources.h"

namespace resources {
namespace {

constexpr MenuItemResource kTrayMenuItems[] = {
    {40001, u"Vextal元件版本"},
    {40003, u"關閉元件"},
};

// The item list is a view of the static array above.
constexpr MenuResource kMenus[] = {
    {kTrayMenu, u"關於瀚岳儲匯Vextal元件", kTrayMenuItems},
};

}  // namespace

const MenuResource* FindMenuResource(int id) {
    for (const MenuResource& menu : kMenus) {
        if (menu.id == id) {
            return &menu;
        }
    }
    return nullptr;
}

}  // namespace resources
