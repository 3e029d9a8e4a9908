#include "resources/templates/Template211.h"

#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;

constexpr platform::ControlTemplate kControls[] = {
    {template211::kVersionLabel, Label, u"", 7, 20, 174, 18, CentreText | NoPrefix},
    {template211::kOkButton, Button, u"確定", 69, 52, 50, 14, DefaultButton},
};

}  // namespace

namespace resources {

// The version window: a caption and a sizing border, no close box; hidden until the tray menu
// shows it.
extern const platform::DialogTemplate kTemplate211;  // in the program's table
constinit const platform::DialogTemplate kTemplate211{
    template211::kId, u"元件資訊", {}, 188, 75, Caption | SizingBorder | Centred, kControls,
};

}  // namespace resources
