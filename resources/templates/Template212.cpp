#include "resources/templates/Template212.h"

#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;

constexpr platform::ControlTemplate kControls[] = {
    {template212::kLabel, Label, u"附言", 10, 8, 200, 10},
    {template212::kEdit, Edit, u"", 10, 22, 200, 14, AutoHScroll},
    {1, Button, u"確定", 45, 46, 55, 16, DefaultButton},
    {2, Button, u"取消", 120, 46, 55, 16},
};

}  // namespace

namespace resources {

// The remark editor; its caption and label are set when it opens.
extern const platform::DialogTemplate kTemplate212;  // in the program's table
constinit const platform::DialogTemplate kTemplate212{
    template212::kId,
    u"附言",
    {u"新細明體", 12},
    220,
    70,
    Caption | SystemMenu | ModalFrame | Centred,
    kControls,
};

}  // namespace resources
