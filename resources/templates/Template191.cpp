#include "resources/templates/Template191.h"

#include "window/DialogTemplate.h"

namespace {

using enum platform::ControlKind;

constexpr platform::ControlTemplate kControls[] = {
    {template191::kPicture, Picture, u"", 0, 0, 239, 57, platform::dlg::CentreImage},
};

}  // namespace

namespace resources {

// A popup with a thin border, no caption, centred and brought to the foreground; the picture of
// what the customer is to do fills it.
extern const platform::DialogTemplate kTemplate191;  // in the program's table
constinit const platform::DialogTemplate kTemplate191{
    template191::kId,
    u"",
    {},
    239,
    57,
    platform::dlg::ThinBorder | platform::dlg::Centred | platform::dlg::Foreground,
    kControls,
};

}  // namespace resources
