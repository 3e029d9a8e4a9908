/*
 * Paints characters into a bitmap, covers them with random lines and pixels and gives the result
 * to the control. The drawings each set the font, describe their geometry in a Layout and keep the
 * text in a member, then share Present for the painting. Random values are fetched before anything
 * is painted, and a failing source goes through Fail, which leaves neither text nor picture
 * behind. MakeVerifyCode supplies the digits of the verification code.
 */
#include "toolkit/PictureControl.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "gdi/DeviceContext.h"
#include "session/TextHelpers.h"
#include "toolkit/PictureNoise.h"

namespace {

constexpr int kLines = 8;
constexpr int kValuesPerLine = 6;
constexpr int kNoisePixels = 120;
constexpr int kValuesPerPixel = 5;
// 8 lines of 6 values and 120 pixels of 5 make 648 values, which Present fetches in one call.
constexpr std::size_t kNoiseValues = kLines * kValuesPerLine + kNoisePixels * kValuesPerPixel;
constexpr int kFramePen = 2;
constexpr COLORREF kFrameColour = RGB(255, 0, 0);
constexpr int kVerifyCodeDigits = 6;
constexpr int kMaxFieldPad = 20;
// Draws of one digit before a source that keeps repeating itself counts as failing.
constexpr int kMaxDrawsPerDigit = 1000;

// The lines start inside the first eight steps of the picture, whatever its width.
void DrawNoise(CDC& dc, int width, int height, std::uint32_t step,
               std::span<const std::uint32_t, kNoiseValues> r) {
    for (int k = 0; k < kLines; ++k) {
        const auto v = r.subspan(static_cast<std::size_t>(k) * kValuesPerLine, kValuesPerLine);
        const int x = k * static_cast<int>(step) + static_cast<int>(v[0] % step) + 1;
        const int y = static_cast<int>(v[1] % step) + 1;
        const int length = static_cast<int>(v[2] % 10) + 1;
        CPen pen(PS_SOLID, 1,
                 RGB(static_cast<int>(v[3] % 254) + 1, static_cast<int>(v[4] % 254) + 1,
                     static_cast<int>(v[5] % 254) + 1));
        CPen* previous = dc.SelectObject(&pen);
        dc.MoveTo(x, y);
        dc.LineTo(x + length, y + length);
        // The pen has to leave the device context before it is destroyed at the end of the loop
        // body, because GDI does not delete a selected object.
        dc.SelectObject(previous);
        dc.MoveTo(0, 0);
    }
    const auto pixels = r.subspan(static_cast<std::size_t>(kLines) * kValuesPerLine);
    for (int i = 0; i < kNoisePixels; ++i) {
        const auto v =
            pixels.subspan(static_cast<std::size_t>(i) * kValuesPerPixel, kValuesPerPixel);
        dc.SetPixel(static_cast<int>(v[0] % static_cast<std::uint32_t>(width)),
                    static_cast<int>(v[1] % static_cast<std::uint32_t>(height)),
                    RGB(static_cast<int>(v[2] % 255), static_cast<int>(v[3] % 255),
                        static_cast<int>(v[4] % 255)));
    }
}

void SetFont(LOGFONT& font, LONG size, LONG weight, const char16_t* face) {
    // A positive height is matched against the cell height, and the equal width asks for square
    // characters. lfEscapement is not touched here, so DrawField sets it itself after this call.
    font.lfHeight = size;
    font.lfWidth = size;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfPitchAndFamily = FIXED_PITCH;
    SetFaceName(font, face);
}

}  // namespace

// Where a drawing puts its characters and its noise.
struct GRD_image::Layout {
    int height;
    int firstX;
    int y;
    int cell;  // the distance of the characters, and the step of the noise lines
    // Not owned: it points at VerifyCode or ShownText, which must stay unchanged until Present
    // returns.
    const CString* text;
};

GRD_image::GRD_image() {
    Font.lfQuality = NONANTIALIASED_QUALITY;
}

GRD_image::~GRD_image() = default;

CString GRD_image::PictureText() const {
    return VerifyCode;
}

int GRD_image::DrawVerifyCode(CBitmap& bitmap) {
    VerifyCode = MakeVerifyCode();
    if (VerifyCode.IsEmpty()) {
        return Fail();
    }
    SetFont(Font, 22, FW_BOLD, u"Courier New");
    const Layout layout{25, 1, 3, 25, &VerifyCode};
    return Present(bitmap, layout, 150, kVerifyCodeDigits, false);
}

int GRD_image::DrawTextImage(CBitmap& bitmap, const CString& text) {
    ShownText = text;
    if (text.IsEmpty()) {
        // An empty text is a success, not a failure: it takes the picture away and returns before
        // Present would be asked for a bitmap 0 pixels wide.
        SetBitmap(HBITMAP());
        return 0;
    }
    SetFont(Font, 15, FW_BOLD, u"MS Gothic");
    const Layout layout{20, 1, 1, 20, &ShownText};
    return Present(bitmap, layout, 20 * text.GetLength(), text.GetLength(), false);
}

int GRD_image::DrawField(CBitmap& bitmap, const CString& text, int width, BOOL randomFont,
                         BOOL active) {
    if (width < 1 || width > kMaxFieldWidth) {
        return -1;
    }
    // A width of 14 with 10 characters gives 4 blanks. A text longer than the width gives none,
    // and only its first `width` characters are drawn.
    const int pad = std::clamp(width - text.GetLength(), 0, kMaxFieldPad);
    LONG weight = FW_BOLD;
    LONG escapement = 0;
    if (randomFont != FALSE) {
        std::array<std::uint32_t, 2> font{};
        if (!RandomValues(font)) {
            return Fail();
        }
        // The weight is 0 to 699. The escapement is in tenths of a degree, so 0 to 199 slants the
        // text by up to 19.9 degrees.
        weight = static_cast<LONG>(font[0] % 700);
        escapement = static_cast<LONG>(font[1] % 200);
    }
    ShownText = text + CString(u' ', pad);
    SetFont(Font, 15, weight, u"MS Gothic");
    Font.lfEscapement = escapement;
    const Layout layout{20, 1, 1, 20, &ShownText};
    return Present(bitmap, layout, 20 * width, std::min(width, ShownText.GetLength()),
                   active != FALSE);
}

int GRD_image::Present(CBitmap& bitmap, const Layout& layout, int pictureWidth, int drawnCharacters,
                       bool frame) {
    // Fetched first, so a failure returns before the caller's bitmap is touched.
    std::array<std::uint32_t, kNoiseValues> noise{};
    if (!RandomValues(noise)) {
        return Fail();
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, pictureWidth, layout.height);
    CBitmap* previousBitmap = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, pictureWidth, layout.height, kPictureBackground);
    dc.SetBkMode(TRANSPARENT);
    if (frame) {
        CPen pen(PS_SOLID, kFramePen, kFrameColour);
        CPen* previous = dc.SelectObject(&pen);
        // Rectangle also fills its inside with the current brush, so the frame must be drawn
        // before the characters.
        dc.Rectangle(0, 0, pictureWidth, layout.height);
        dc.SelectObject(previous);
    }
    CFont font;
    CFont* previousFont =
        font.CreateFontIndirect(&Font) != FALSE ? dc.SelectObject(&font) : nullptr;
    dc.SetTextColor(kPictureTextColour);
    for (int i = 0; i < drawnCharacters; ++i) {
        // Each character is placed by itself, which keeps the spacing independent of the font:
        // with a cell of 20, character 3 starts at x 61.
        dc.TextOut(layout.firstX + layout.cell * i, layout.y, CString(layout.text->GetAt(i), 1));
    }
    // Drawn after the characters so that the lines and pixels lie over them.
    DrawNoise(dc, pictureWidth, layout.height, static_cast<std::uint32_t>(layout.cell), noise);
    dc.SelectObject(previousFont);
    dc.SelectObject(previousBitmap);
    dc.DeleteDC();
    // Detach gives up the handle, so the CBitmap neither deletes the picture the control now shows
    // nor still holds it at the next drawing.
    SetBitmap(bitmap.Detach());
    return 0;
}

int GRD_image::Fail() {
    // With the code emptied, VerifyCodeRefusal accepts no typed text until a new code is drawn.
    VerifyCode.Empty();
    ShownText.Empty();
    SetBitmap(HBITMAP());
    return -1;
}

CString MakeVerifyCode() {
    std::array<std::uint32_t, kVerifyCodeDigits> digits{};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        auto value = RandomValue();
        if (!value) {
            return {};
        }
        std::uint32_t digit = i == 0 ? *value % 10 : *value % 6;
        int draws = 0;
        for (std::size_t j = 0; j < i;) {
            if (digits[j] != digit) {
                ++j;
                continue;
            }
            value = RandomValue();
            // The limit counts the redraws of one position; without it a source that repeats one
            // value would loop here forever.
            if (!value || ++draws > kMaxDrawsPerDigit) {
                return {};
            }
            digit = *value % 10;
            // A redrawn digit is compared from the start again. After 3, 1, 4 a drawn 1 is
            // replaced, and if the new digit is 3 it must still meet the first position.
            j = 0;
        }
        digits[i] = digit;
    }
    std::string text;
    for (const std::uint32_t digit : digits) {
        text.push_back(static_cast<char>('0' + digit));
    }
    return Big5ToCString(text);
}
