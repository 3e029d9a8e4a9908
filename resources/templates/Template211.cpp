#include "resources/templates/Templates.h"

namespace {

using enum platform::ControlKind;
using namespace platform::dlg;

constexpr platform::ControlTemplate kControls[] = {
    {1073, Label, u"", 7, 20, 174, 18, CentreText | NoPrefix},
    {1072, Button, u"確定", 69, 52, 50, 14, DefaultButton},
};

}  // namespace

namespace resources {

// The version window: a caption, no close box; hidden until the tray menu shows it.
constinit const platform::DialogTemplate kTemplate211{
    211, u"元件資訊", {}, 188, 75, Caption | Centred, kControls,
};

}  // namespace resources
