/*
 * Lays out a last check before a transfer: source account, transferee and amount, with a choice to
 * go on or cancel. The values sit in read-only edits, which code fills and the user can't change.
 */
#include "resources/templates/ConfirmDialogIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace confirm_ids;

// The letters N and Y are plain caption text; with no ampersand they create no access keys.
constexpr platform::ControlTemplate kControls[] = {
    {-1, Label, u"請確實確認下列資訊", 10, 8, 210, 10, CentreText},
    {-1, Label, u"轉出(金融卡)帳號\nTransferor A/C", 8, 26, 84, 17, RightText},
    {kFromEdit, Edit, u"", 98, 28, 122, 12, ReadOnly | AutoHScroll},
    {-1, Label, u"轉入帳號 (銷帳編號)\nTransferee A/C", 8, 48, 84, 17, RightText},
    {kToEdit, Edit, u"", 98, 50, 122, 12, ReadOnly | AutoHScroll},
    {-1, Label, u"轉   出   金   額\nTransfer Amount", 8, 70, 84, 17, RightText},
    {kAmountEdit, Edit, u"", 98, 72, 122, 12, ReadOnly | AutoHScroll},
    {2, Button, u"取消 (N)", 50, 96, 55, 16},
    {1, Button, u"確定 (Y)", 125, 96, 55, 16},
};

}  // namespace

namespace resources {

// The transfer of a "TransOLMAR" before it runs: plain buttons, no countdown.
extern const platform::DialogTemplate kTemplate208;  // in the program's table
// Dialog units scale with the font, so this 8-point font makes the same numbers smaller on screen
// than in the 12-point templates.
constinit const platform::DialogTemplate kTemplate208{
    208,
    u"轉出資料確認",
    {u"Microsoft Sans Serif", 8},
    230,
    120,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
