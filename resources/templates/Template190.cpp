#include "resources/templates/Template190.h"

#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;

constexpr platform::ControlTemplate kControls[] = {
    {-1, Label, u"請確實確認下列資訊", 10, 8, 210, 10, CentreText},
    {-1, Label, u"轉出(金融卡)帳號\nTransferor A/C", 8, 26, 84, 17, RightText},
    {template190::kFrom, Edit, u"", 98, 28, 122, 12, ReadOnly | AutoHScroll},
    {-1, Label, u"轉   入   帳   號\nTransferee A/C", 8, 48, 84, 17, RightText},
    {template190::kTo, Edit, u"", 98, 50, 122, 12, ReadOnly | AutoHScroll},
    {-1, Label, u"轉   出   金   額\nTransfer Amount", 8, 70, 84, 17, RightText},
    {template190::kAmount, Edit, u"", 98, 72, 122, 12, ReadOnly | AutoHScroll},
    {1, Button, u"取消 (N)", 50, 96, 55, 16},
    {2, Button, u"確定 (Y)", 125, 96, 55, 16},
};

}  // namespace

namespace resources {

// The summary of a transfer before the card writes it: no close box and no default button.
extern const platform::DialogTemplate kTemplate190;  // in the program's table
constinit const platform::DialogTemplate kTemplate190{
    template190::kId, u"轉出資料確認", {u"新細明體", 12}, 230, 120, Caption | ModalFrame | Centred,
    kControls,
};

}  // namespace resources
