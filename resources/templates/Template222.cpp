#include "resources/templates/Template222.h"

#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;

constexpr platform::ControlTemplate kControls[] = {
    {template222::kTitle, Label, u"請勿依他人指示操作", 10, 8, 150, 10, CentreText},
    {template222::kMessage, Label, u"", 16, 24, 138, 33},
    {1, Button, u"確認(Y)", 25, 66, 55, 16, DefaultButton},
    {2, Button, u"取消(N)", 90, 66, 55, 16},
};

}  // namespace

namespace resources {

// The anti-fraud warning: an empty caption with a close box.
extern const platform::DialogTemplate kTemplate222;  // in the program's table
constinit const platform::DialogTemplate kTemplate222{
    template222::kId, u"", {u"新細明體", 12}, 170, 90, Caption | SystemMenu | ModalFrame | Centred,
    kControls,
};

}  // namespace resources
