/*
 * Holds the bitmaps, fonts, pens and brushes that a context draws with, as plain values with no
 * system handles behind them. A bitmap counts as present when its picture is not empty, the others
 * when their created_ flag is set. Creating again replaces the old values, and deleting reports
 * whether there was anything to delete.
 */
#include "gdi/GdiObjects.h"

#include <algorithm>
#include <utility>

// Fixed colours, the same on every machine; an index not listed gives black.
COLORREF GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW:
        case COLOR_HIGHLIGHTTEXT:
        case COLOR_BTNHIGHLIGHT:
            return RGB(255, 255, 255);
        case COLOR_HIGHLIGHT:
            return RGB(0, 120, 215);
        case COLOR_BTNFACE:
            return RGB(240, 240, 240);
        case COLOR_BTNSHADOW:
            return RGB(160, 160, 160);
        case COLOR_GRAYTEXT:
            return RGB(109, 109, 109);
        default:
            return RGB(0, 0, 0);
    }
}

HBRUSH GetSysColorBrush(int index) {
    return HBRUSH(GetSysColor(index));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* /*dc*/, int width, int height) {
    return CreateBitmap(width, height);
}

BOOL CBitmap::CreateBitmap(int width, int height) {
    // The alpha is set to 0xFF because the bitmap's default fill of 0 would be fully transparent.
    image_ = platform::Bitmap(width, height, 0xFF000000U);
    return image_.IsNull() ? FALSE : TRUE;
}

// Attaching an empty picture still drops the old one and returns FALSE.
BOOL CBitmap::Attach(HBITMAP bitmap) {
    image_ = std::move(bitmap);
    return image_.IsNull() ? FALSE : TRUE;
}

HBITMAP CBitmap::Detach() {
    return std::exchange(image_, platform::Bitmap());
}

BOOL CBitmap::DeleteObject() {
    const BOOL held = image_.IsNull() ? FALSE : TRUE;
    image_ = platform::Bitmap();
    return held;
}

// Clearing the whole array first guarantees the closing zero, as at most 31 characters are copied.
// A null face leaves the name empty.
void SetFaceName(LOGFONT& font, const char16_t* face) {
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    for (int i = 0; face != nullptr && face[i] != u'\0' && i < LF_FACESIZE - 1; ++i) {
        font.lfFaceName[i] = face[i];
    }
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font) {
    if (font == nullptr) {
        return FALSE;
    }
    font_ = *font;
    created_ = true;
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                       const char16_t* face) {
    LOGFONT font;
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfStrikeOut = strikeOut;
    font.lfCharSet = charSet;
    font.lfOutPrecision = outPrecision;
    font.lfClipPrecision = clipPrecision;
    font.lfQuality = quality;
    font.lfPitchAndFamily = pitchAndFamily;
    SetFaceName(font, face);
    return CreateFontIndirect(&font);
}

BOOL CFont::CreatePointFont(int pointSizeTenths, const char16_t* face) {
    LOGFONT font;
    // Points become pixels at 96 per inch, and adding 360, half the divisor, rounds to the
    // nearest: 90 (9 points) gives 9000 / 720, so -12. The minus sign asks for character height.
    font.lfHeight = -(pointSizeTenths * 96 + 360) / 720;
    font.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(font, face);
    return CreateFontIndirect(&font);
}

// The description stays in font_, so users must check IsNull() before reading LogFont().
BOOL CFont::DeleteObject() {
    const BOOL held = created_ ? TRUE : FALSE;
    created_ = false;
    return held;
}

BOOL CFont::GetLogFont(LOGFONT* font) const {
    if (!created_ || font == nullptr) {
        return FALSE;
    }
    *font = font_;
    return TRUE;
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour) {
    style_ = style;
    // Widths of zero or less become one pixel.
    width_ = std::max(width, 1);
    colour_ = colour;
    created_ = true;
    return TRUE;
}

BOOL CPen::DeleteObject() {
    const BOOL held = created_ ? TRUE : FALSE;
    created_ = false;
    return held;
}

BOOL CBrush::CreateSolidBrush(COLORREF colour) {
    colour_ = colour;
    created_ = true;
    return TRUE;
}

// From here on the brush converts to a null HBRUSH, although its colour is still stored.
BOOL CBrush::DeleteObject() {
    const BOOL held = created_ ? TRUE : FALSE;
    created_ = false;
    return held;
}
