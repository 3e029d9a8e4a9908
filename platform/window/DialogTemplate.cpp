/*
 * Turns the font and dialog units of a template into pixels and decides which controls Tab stops
 * at. BaseUnitsOf gives the scale of the font, and MapDialogRect applies it. The functions keep no
 * state, so equal input gives equal layouts.
 */
#include "window/DialogTemplate.h"

namespace platform {
namespace {

struct KnownFont {
    std::u16string_view face;
    int pointSize;
    DialogBaseUnits units;
};

constexpr KnownFont kKnownFonts[] = {
    {u"", 8, {6, 13}},
    {u"MS Shell Dlg", 8, {6, 13}},
    {u"MS Shell Dlg 2", 8, {6, 13}},
    {u"MS Sans Serif", 8, {6, 13}},
    {u"Microsoft Sans Serif", 8, {6, 13}},
    {u"新細明體", 9, {6, 12}},
    {u"新細明體", 10, {7, 14}},
    {u"新細明體", 12, {8, 16}},
};

// Rounds to the nearest, halves away from zero: 7 * 6 / 4 is 10.5 and gives 11, -10.5 gives -11.
// The denominator must be positive.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const DialogFont& font) {
    for (const KnownFont& known : kKnownFonts) {
        if (known.face == font.face && known.pointSize == font.pointSize) {
            return known.units;
        }
    }
    // Others: the cell height of the point size and half of it as the average width.
    const int height = (font.pointSize * 4 + 2) / 3 + 2;
    // For 9 points: (36 + 2) / 3 + 2 = 14 high, (14 + 1) / 2 = 7 wide.
    return {(height + 1) / 2, height};
}

// Position and size are scaled apart, so controls of equal size stay equal wherever they stand.
// With units {6, 13}, x 80 and width 50 give left 120 and right 195.
CRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int width, int height) {
    const int left = MulDiv(x, units.x, 4);
    const int top = MulDiv(y, units.y, 8);
    return {left, top, left + MulDiv(width, units.x, 4), top + MulDiv(height, units.y, 8)};
}

int FontPixelHeight(const DialogFont& font) {
    return (font.pointSize * 4 + 1) / 3;
}

// NoTabStop wins over TabStop. Labels, pictures, radio buttons and group boxes need an explicit
// TabStop.
bool HasTabStop(const ControlTemplate& control) {
    if ((control.style & dlg::NoTabStop) != 0) {
        return false;
    }
    if ((control.style & dlg::TabStop) != 0) {
        return true;
    }
    switch (control.kind) {
        case ControlKind::Button:
        case ControlKind::CheckBox:
        case ControlKind::Edit:
        case ControlKind::ComboBox:
        case ControlKind::ListView:
            return true;
        default:
            return false;
    }
}

}  // namespace platform
