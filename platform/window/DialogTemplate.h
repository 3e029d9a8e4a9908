#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "gdi/WinTypes.h"

namespace platform {

// A dialog template as data: the window and its controls, laid out in dialog units of the
// template's font. Templates are constexpr tables of the program, one file a template:
//
//   using enum platform::ControlKind;
//   using namespace platform::dlg;
//   constexpr platform::ControlTemplate kControls[] = {
//       {1019, Button, u"確定", 80, 125, 50, 14, DefaultButton},
//       {1026, ComboBox, u"", 107, 40, 177, 99, VScroll | Sorted},
//       {-1, Label, u"秒後自動登出", 268, 4, 50, 8},
//   };
//   constexpr platform::DialogTemplate kTemplate{
//       194, u"郵局存簿轉存簿", {u"新細明體", 12}, 335, 346, Caption | ModalFrame | Centred,
//       kControls};
//
// Texts keep "\r\n" and "\n" line breaks and "&" prefixes as the desktop platform writes them.
enum class ControlKind {
    Label,        // static text
    Picture,      // bitmap static: shows the picture the code gives it
    Button,       // push button
    CheckBox,     // automatic check box
    RadioButton,  // automatic radio button
    GroupBox,
    Edit,
    ComboBox,  // drop-down list unless DropDown
    ListView,  // report view
};

// Style flags. The window flags go in DialogTemplate::style, the others in ControlTemplate::style.
namespace dlg {
// Window.
inline constexpr std::uint32_t Caption = 1U << 0;     // title bar
inline constexpr std::uint32_t SystemMenu = 1U << 1;  // close box
inline constexpr std::uint32_t ModalFrame = 1U << 2;
inline constexpr std::uint32_t ThinBorder = 1U << 3;
inline constexpr std::uint32_t Centred = 1U << 4;
inline constexpr std::uint32_t Foreground = 1U << 5;
inline constexpr std::uint32_t SizingBorder = 1U << 6;  // the user may resize it
// Every control.
inline constexpr std::uint32_t Hidden = 1U << 0;
inline constexpr std::uint32_t Disabled = 1U << 1;
inline constexpr std::uint32_t TabStop = 1U << 2;    // buttons, edits, combos and lists have it
inline constexpr std::uint32_t NoTabStop = 1U << 3;  // unless this is given
inline constexpr std::uint32_t Sunken = 1U << 4;     // a one-pixel sunken edge
inline constexpr std::uint32_t Raised = 1U << 5;     // a one-pixel raised edge
inline constexpr std::uint32_t Bordered = 1U << 6;
// Labels and pictures.
inline constexpr std::uint32_t Notify = 1U << 8;  // reports clicks as commands
inline constexpr std::uint32_t CentreText = 1U << 9;
inline constexpr std::uint32_t RightText = 1U << 10;
inline constexpr std::uint32_t NoPrefix = 1U << 11;
inline constexpr std::uint32_t NoWrap = 1U << 12;
inline constexpr std::uint32_t CentreImage =
    1U << 13;  // the picture is centred, the control keeps its size
// Buttons.
inline constexpr std::uint32_t DefaultButton = 1U << 8;
inline constexpr std::uint32_t OwnerDraw = 1U << 9;
inline constexpr std::uint32_t MultiLine = 1U << 10;  // also for edits
// Edits.
inline constexpr std::uint32_t ReadOnly = 1U << 11;
inline constexpr std::uint32_t Number = 1U << 12;  // only digits can be typed
inline constexpr std::uint32_t AutoHScroll = 1U << 13;
inline constexpr std::uint32_t Password = 1U << 14;
inline constexpr std::uint32_t WantReturn = 1U << 15;
inline constexpr std::uint32_t VScroll = 1U << 16;  // also for combos
// Combo boxes.
inline constexpr std::uint32_t Sorted = 1U << 8;
inline constexpr std::uint32_t DropDown = 1U << 9;  // with an edit field
// List views.
inline constexpr std::uint32_t SingleSelection = 1U << 8;
inline constexpr std::uint32_t ShowSelectionAlways = 1U << 9;
inline constexpr std::uint32_t NoSortHeader = 1U << 10;
}  // namespace dlg

struct DialogFont {
    std::u16string_view face;  // empty: the platform's dialog font, 8 points
    int pointSize = 8;
};

struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    std::u16string_view text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint32_t style = 0;
};

struct DialogTemplate {
    int id = 0;
    std::u16string_view caption;
    DialogFont font;
    int width = 0;
    int height = 0;
    std::uint32_t style = 0;
    std::span<const ControlTemplate> controls;
};

// Pixels per four horizontal and per eight vertical dialog units. They are fixed per font (the
// values of the desktop platform at 96 dots per inch), so a layout is the same on every machine.
struct DialogBaseUnits {
    int x = 6;
    int y = 13;
};

DialogBaseUnits BaseUnitsOf(const DialogFont& font);
CRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int width, int height);
// The character height in pixels of the template's font.
int FontPixelHeight(const DialogFont& font);
bool HasTabStop(const ControlTemplate& control);

}  // namespace platform
