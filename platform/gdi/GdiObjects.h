#pragma once

#include <cstddef>

#include "gdi/Bitmap.h"
#include "gdi/WinTypes.h"

class CDC;

// A bitmap handle: the picture itself, shared by value. A static control holds one, a CBitmap
// owns one until it is detached.
using HBITMAP = platform::Bitmap;

// A brush handle as the colour handlers return it; a null handle asks for the default colours.
struct HBRUSH {
    HBRUSH() = default;
    HBRUSH(std::nullptr_t) {}  // NOLINT: implicit, as a null handle
    explicit HBRUSH(COLORREF colour) : valid(true), colour(colour) {}
    explicit operator bool() const { return valid; }
    friend bool operator==(const HBRUSH&, const HBRUSH&) = default;

    bool valid = false;
    COLORREF colour = 0;
};

HBRUSH GetSysColorBrush(int index);

class CBitmap {
public:
    // A new picture of that size, black, in place of any held before.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height);
    BOOL Attach(HBITMAP bitmap);
    // Hands the picture over; the CBitmap holds nothing afterwards.
    HBITMAP Detach();
    BOOL DeleteObject();

    CSize GetSize() const { return image_.Size(); }
    bool IsNull() const { return image_.IsNull(); }
    const platform::Bitmap& Image() const { return image_; }
    platform::Bitmap& Image() { return image_; }

private:
    platform::Bitmap image_;
};

inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE CHINESEBIG5_CHARSET = 136;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr int LF_FACESIZE = 32;

// The description of a font. A positive height is the cell height in pixels, a negative one the
// character height; the escapement is in tenths of a degree, counter-clockwise.
struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char16_t lfFaceName[LF_FACESIZE] = {};
};

// Copies a face name into a LOGFONT, cut to fit.
void SetFaceName(LOGFONT& font, const char16_t* face);

class CFont {
public:
    BOOL CreateFontIndirect(const LOGFONT* font);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char16_t* face);
    // Size in tenths of a point at 96 dots per inch.
    BOOL CreatePointFont(int pointSizeTenths, const char16_t* face);
    BOOL DeleteObject();
    BOOL GetLogFont(LOGFONT* font) const;

    bool IsNull() const { return !created_; }
    const LOGFONT& LogFont() const { return font_; }

private:
    LOGFONT font_;
    bool created_ = false;
};

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    BOOL CreatePen(int style, int width, COLORREF colour);
    BOOL DeleteObject();

    bool IsNull() const { return !created_; }
    int Style() const { return style_; }
    int Width() const { return width_; }
    COLORREF Colour() const { return colour_; }

private:
    int style_ = PS_SOLID;
    int width_ = 1;
    COLORREF colour_ = 0;
    bool created_ = false;
};

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour);
    BOOL DeleteObject();

    bool IsNull() const { return !created_; }
    COLORREF Colour() const { return colour_; }
    operator HBRUSH() const { return created_ ? HBRUSH(colour_) : HBRUSH(); }  // NOLINT

private:
    COLORREF colour_ = 0;
    bool created_ = false;
};

// Stock objects for CDC::SelectStockObject.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
