#include "resources/templates/ConfirmDialogIds.h"
#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;
using namespace confirm_ids;

constexpr platform::ControlTemplate kControls[] = {
    {kCountdown, Label, u"", 234, 6, 16, 10, RightText},
    {-1, Label, u"秒後自動登出", 252, 6, 52, 10},
    {kAccountLabel, Label, u"雲岫驛站帳號 \nOlmar A/C", 8, 24, 84, 20},
    {kAccountPicture, Picture, u"", 96, 29, 200, 10},
    {-1, Label, u"交易名稱 \nToday's Activity", 8, 52, 84, 20},
    {kActivity, Edit, u"", 96, 52, 200, 30, ReadOnly | MultiLine | VScroll},
    {kCardHint, Label, u"按確定後請由讀卡機確認交易各項資料", 96, 90, 200, 10},
    {kConfirm, Button, u"確定", 110, 106, 60, 16},
    {kCancel, Button, u"取消", 200, 106, 60, 16},
    {1, Button, u"OK", 4, 106, 16, 14, Hidden},
};

}  // namespace

namespace resources {

// An application for a service: the postal account as a picture and the service's name.
extern const platform::DialogTemplate kTemplate207;  // in the program's table
constinit const platform::DialogTemplate kTemplate207{
    207,
    u"請確實確認下列資訊",
    {u"新細明體", 12},
    308,
    130,
    Caption | ModalFrame | Centred | Foreground,
    kControls,
};

}  // namespace resources
