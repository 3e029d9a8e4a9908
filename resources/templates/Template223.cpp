/*
 * Lays out the confirmation box for a transfer to an account number, with the transferee's account
 * name shown as a plain label. The table holds fixed captions under the id -1 and empty controls
 * for the values, and kTemplate223 joins it to the caption, font and style.
 */
#include "resources/templates/ConfirmDialogIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace confirm_ids;

// The two visible buttons have ids of their own; the button with the id 1 is hidden, so the
// customer sees just confirm and cancel.
constexpr platform::ControlTemplate kControls[] = {
    {kCountdown, Label, u"", 150, 6, 16, 10, RightText},
    {-1, Label, u"秒後自動登出", 168, 6, 52, 10},
    {-1, Label, u"轉出(金融卡)帳號 Transferor A/C", 12, 22, 200, 10},
    {kFromPicture, Picture, u"", 12, 34, 200, 10},
    {-1, Label, u"轉入帳號 Transferee A/C", 12, 50, 200, 10},
    {kToPicture, Picture, u"", 12, 62, 200, 10},
    {-1, Label, u"轉帳戶名 Account Name ", 12, 78, 200, 10},
    {kAccountName, Label, u"", 12, 90, 200, 10},
    {-1, Label, u"轉出金額 Transfer Amount ", 12, 106, 200, 10},
    {kAmountPicture, Picture, u"", 12, 118, 100, 10},
    {kCardHint, Label, u"按確定後請由讀卡機確認交易各項資料", 12, 134, 200, 10},
    {kConfirm, Button, u"確定", 50, 150, 50, 16},
    {kCancel, Button, u"取消", 124, 150, 50, 16},
    {1, Button, u"OK", 4, 150, 16, 14, Hidden},
};

}  // namespace

namespace resources {

// A transfer with the transferee's account name.
extern const platform::DialogTemplate kTemplate223;  // in the program's table
// The button row ends at 150 + 16 = 166, which leaves 8 of the height of 174 below it.
constinit const platform::DialogTemplate kTemplate223{
    223,
    u"請確實確認下列資訊",
    {u"新細明體", 12},
    224,
    174,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
