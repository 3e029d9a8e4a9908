/*
 * Lays out the list of saved transferee accounts, with buttons to add, modify and delete entries
 * and notes on the limits. The ids come from Template200.h, so the dialog code and this layout
 * can't drift apart.
 */
#include "resources/templates/Template200.h"

#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace template200;

// ShowSelectionAlways keeps the chosen row visible once focus moves to a button, and
// SingleSelection limits Modify and Delete to one row. The count sentence is split into five
// labels so that its two numbers can change alone; each is 8 units wide, about two digits.
constexpr platform::ControlTemplate kControls[] = {
    {kList, ListView, u"", 5, 15, 347, 158, SingleSelection | ShowSelectionAlways | NoSortHeader},
    {kAdd, Button, u"新增", 106, 179, 26, 14},
    {kModify, Button, u"修改", 133, 179, 26, 14},
    {kDelete, Button, u"刪除", 160, 179, 26, 14},
    {1, Button, u"確定", 187, 179, 36, 14, DefaultButton},
    {2, Button, u"取消", 224, 179, 28, 14},
    {kCountdownLabel, Label, u"", 290, 3, 13, 8},
    {-1, Label, u"秒後自動登出", 304, 3, 50, 8},
    {-1, Label, u"※「設定常用資料」係紀錄於郵局VEXTAL資料庫，並未紀錄於晶片卡內，", 46, 197, 265,
     8},
    {kLimitLabel, Label,
     u"每一晶片金融卡最多得設定６０戶，如該晶片金融卡於2年內未登入VEXTAL，將全部刪除。", 55, 207,
     255, 17},
    {-1, Label, u"※ 你目前已設定常用帳號", 46, 228, 83, 8},
    {kCountLabel, Label, u"10", 130, 228, 8, 8, CentreText},
    {-1, Label, u"戶，尚可新增", 140, 228, 45, 8},
    {kRemainingLabel, Label, u"30", 186, 228, 8, 8, CentreText},
    {-1, Label, u"戶。", 196, 228, 15, 8},
    {-1, Label, u"※ 本項轉入帳號設定僅適用於「非約定轉帳」，若設定資料有誤，您可", 46, 239, 224, 8},
    {-1, Label, u"選擇「修改」或「刪除」鍵，更正資料內容。", 54, 250, 222, 8},
};

}  // namespace

namespace resources {

// The list of frequent transferee accounts: no close box.
extern const platform::DialogTemplate kTemplate200;  // in the program's table
// Its caption is the same as that of template 201, so tell the two apart by id.
constinit const platform::DialogTemplate kTemplate200{
    kId,
    u"常用轉入帳號設定",
    {u"新細明體", 12},
    359,
    267,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
