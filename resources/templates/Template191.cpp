#include "resources/templates/Templates.h"

namespace {

using enum platform::ControlKind;

constexpr platform::ControlTemplate kControls[] = {
    {1051, Picture, u"", 0, 0, 239, 57, platform::dlg::CentreImage},
};

}  // namespace

namespace resources {

// A popup with a thin border, no caption, centred and brought to the foreground; the picture of
// what the customer is to do fills it.
constinit const platform::DialogTemplate kTemplate191{
    191,       u"", {},
    239,       57,  platform::dlg::ThinBorder | platform::dlg::Centred | platform::dlg::Foreground,
    kControls,
};

}  // namespace resources
