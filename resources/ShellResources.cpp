#include "ShellResources.h"

namespace resources {
namespace {

constexpr MenuItemResource kTrayMenuItems[] = {
    {40001, u"Vextal元件版本"},
    {40003, u"關閉元件"},
};

constexpr MenuResource kMenus[] = {
    {kTrayMenu, u"關於瀚岳儲匯Vextal元件", kTrayMenuItems},
};

struct StringResource {
    int id;
    std::u16string_view text;
};

constexpr StringResource kStrings[] = {
    {kTooltipString, u"瀚岳儲匯Vextal多瀏覽器元件"},
    {kVersionLabelString, u"版本號"},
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

std::u16string_view FindShellString(int id) {
    for (const StringResource& string : kStrings) {
        if (string.id == id) {
            return string.text;
        }
    }
    return {};
}

}  // namespace resources
