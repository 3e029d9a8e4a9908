/*
 * Paints a keypad key from scratch at each draw request: white face, random noise, then the
 * caption on top. All random values are fetched in one call before anything depends on them, and
 * DrawNoise consumes them in fixed groups. Whatever is selected into the device context is put
 * back before the drawing function returns.
 */
#include "toolkit/KeypadButton.h"

#include <array>
#include <cstdint>
#include <span>

#include "gdi/DeviceContext.h"
#include "toolkit/PictureNoise.h"

namespace {

constexpr std::size_t kNoiseRounds = 8;
constexpr std::size_t kValuesPerRound = 11;
constexpr UINT kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// The face's noise takes its values as signed numbers, so its offsets and colour remainders may
// be negative; colours are cut to 8 bits.
void DrawNoise(CDC& dc, const CRect& item,
               std::span<const std::uint32_t, kNoiseRounds * kValuesPerRound> values) {
    // A round uses its 11 values in order: two for the line's start, one for its length, three for
    // its colour, two for a pixel's place and three for the pixel's colour.
    for (std::size_t round = 0; round < kNoiseRounds; ++round) {
        std::array<std::int32_t, kValuesPerRound> r{};
        for (std::size_t i = 0; i < kValuesPerRound; ++i) {
            r[i] = static_cast<std::int32_t>(values[round * kValuesPerRound + i]);
        }
        // The remainder keeps the sign of the value: -30 % 25 is -5, so the line starts 4 pixels
        // left of the item. Positive values give offsets 1 to 25.
        const int x = item.left + 1 + r[0] % 25;
        const int y = item.top + 1 + r[1] % 25;
        const int length = r[2] % 5 + 1;
        // A value of -30 gives -29, which as 8 bits is 227.
        CPen pen(PS_SOLID, 1, RGB(r[3] % 254 + 1, r[4] % 254 + 1, r[5] % 254 + 1));
        CPen* previous = dc.SelectObject(&pen);
        dc.MoveTo(x, y);
        dc.LineTo(x + length, y + length);
        // The old pen goes back before the local pen is destroyed at the end of the round.
        dc.SelectObject(previous);
        dc.MoveTo(0, 0);
        dc.SetPixel(item.left + r[6] % 25, item.top + r[7] % 25,
                    RGB(r[8] % 255, r[9] % 255, r[10] % 255));
    }
}

}  // namespace

ImgBtn::ImgBtn() {
    Font.lfQuality = NONANTIALIASED_QUALITY;
}

ImgBtn::~ImgBtn() = default;

CString ImgBtn::PictureText() const {
    return Caption;
}

void ImgBtn::DrawItem(LPDRAWITEMSTRUCT item) {
    if (item == nullptr || item->CtlType != ODT_BUTTON || item->hDC == nullptr) {
        return;
    }
    CDC& dc = *item->hDC;
    // These fields are set again at every draw, so changes a dialog makes to them do not last;
    // lfQuality is set in the constructor only.
    Font.lfHeight = 22;
    Font.lfWidth = 22;
    Font.lfWeight = FW_BOLD;
    Font.lfCharSet = DEFAULT_CHARSET;
    Font.lfPitchAndFamily = FIXED_PITCH;
    SetFaceName(Font, u"Book Antiqua");
    CFont font;
    CFont* previousFont =
        font.CreateFontIndirect(&Font) != FALSE ? dc.SelectObject(&font) : nullptr;
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    dc.FillSolidRect(item->rcItem, kPictureBackground);

    std::array<std::uint32_t, kNoiseRounds * kValuesPerRound> noise{};
    if (RandomValues(noise)) {
        DrawNoise(dc, item->rcItem, noise);
        CRect text = item->rcItem;
        // The pressed offset is applied before the disabled test, so the second caption of a
        // disabled key moves along with the first.
        if ((item->itemState & ODS_SELECTED) != 0) {
            text.OffsetRect(1, 1);
        }
        const COLORREF previousColour = dc.SetTextColor(kPictureTextColour);
        if ((item->itemState & ODS_DISABLED) != 0) {
            CRect shadow = text;
            shadow.OffsetRect(1, 1);
            dc.DrawText(Caption, &shadow, kCaptionFormat);
        }
        dc.DrawText(Caption, &text, kCaptionFormat);
        dc.SetTextColor(previousColour);
    }
    // The context is borrowed from the draw request, so its state is restored; the font must also
    // be deselected before the local object is destroyed.
    dc.SetBkMode(previousMode);
    dc.SelectObject(previousFont);
}
