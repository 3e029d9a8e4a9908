/*
 * Lays out as constant data the box in which a transfer to a mobile number is confirmed. kControls
 * gives each control its id, kind, text, place and size, and kTemplate219 binds that table to the
 * caption, font and style. Controls with the id -1 are fixed captions; the empty ones with their
 * own ids wait for the values of the transfer.
 */
#include "resources/templates/ConfirmDialogIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace confirm_ids;

// Both remark boxes take the same place (12, 146, 200 by 12), so at most one of them may be
// visible at a time.
constexpr platform::ControlTemplate kControls[] = {
    {kCountdown, Label, u"", 150, 6, 16, 10, RightText},
    {-1, Label, u"秒後自動登出", 168, 6, 52, 10},
    {-1, Label, u"轉出(金融卡)帳號 Transferor A/C", 12, 22, 200, 10},
    {kFromPicture, Picture, u"", 12, 34, 200, 10},
    {-1, Label, u"轉入門號 Transferee Mobile No.", 12, 50, 200, 10},
    {kToPicture, Picture, u"", 12, 62, 200, 10},
    {-1, Label, u"收款人戶名 Remittee", 12, 78, 200, 10},
    {kPayeeName, Edit, u"", 12, 90, 200, 12, ReadOnly | AutoHScroll},
    {-1, Label, u"轉出金額 Transfer Amount ", 12, 106, 200, 10},
    {kAmountPicture, Picture, u"", 12, 118, 100, 10},
    {kRemarkSelf, Edit, u"", 12, 146, 200, 12, ReadOnly | AutoHScroll | Hidden},
    {-1, Label, u"附言(給對方) Remarks To Other Party", 12, 134, 200, 10},
    {kRemarkOther, Edit, u"", 12, 146, 200, 12, ReadOnly | AutoHScroll},
    {kCardHint, Label, u"按確定後請由讀卡機確認交易各項資料", 12, 162, 200, 10},
    {kConfirm, Button, u"確定", 50, 178, 50, 16, DefaultButton},
    {kCancel, Button, u"取消", 124, 178, 50, 16},
};

}  // namespace

namespace resources {

// A transfer to a mobile number from a bank card: the remark to oneself stays hidden.
extern const platform::DialogTemplate kTemplate219;  // in the program's table
// The extern declaration above gives this const object external linkage; without it no other file
// could link to it.
constinit const platform::DialogTemplate kTemplate219{
    219,
    u"請確實確認下列資訊",
    {u"新細明體", 12},
    224,
    202,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
