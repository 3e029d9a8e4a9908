#pragma once

#include "base/CString.h"
#include "gdi/GdiObjects.h"
#include "gdi/WinTypes.h"

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr UINT DT_TOP = 0x0;
inline constexpr UINT DT_LEFT = 0x0;
inline constexpr UINT DT_CENTER = 0x1;
inline constexpr UINT DT_RIGHT = 0x2;
inline constexpr UINT DT_VCENTER = 0x4;
inline constexpr UINT DT_BOTTOM = 0x8;
inline constexpr UINT DT_WORDBREAK = 0x10;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_NOPREFIX = 0x800;

inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// A device context: the attributes a drawing uses (colours, background mode, font, pen, brush,
// current position) and, once a bitmap is selected into it, the picture it draws on. A context
// without a picture, as the colour handlers receive it, only keeps attributes.
//
// Text needs the application's GUI object (QGuiApplication, offscreen in tests); without one it is
// not drawn. Lines of a one-pixel pen and rectangles leave out their right and bottom edges as on
// the desktop platform.
class CDC {
public:
    CDC() = default;
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // Each returns what was selected before (null for the default).
    CBitmap* SelectObject(CBitmap* bitmap);
    CFont* SelectObject(CFont* font);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    BOOL SelectStockObject(int object);

    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return textColour_; }
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return bkColour_; }
    int SetBkMode(int mode);
    int GetBkMode() const { return bkMode_; }
    int SetStretchBltMode(int mode);
    // Whether a colour handler changed the text or background colour.
    bool TextColourSet() const { return textColourSet_; }
    bool BkColourSet() const { return bkColourSet_; }

    BOOL TextOut(int x, int y, const CString& text);
    int DrawText(const CString& text, CRect* rect, UINT format);
    CSize GetTextExtent(const CString& text) const;

    // Also makes the colour the background colour, as the class library does.
    void FillSolidRect(const CRect& rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    BOOL FillRect(const CRect* rect, CBrush* brush);
    void FrameRect(const CRect* rect, CBrush* brush);
    CPoint MoveTo(int x, int y);
    CPoint GetCurrentPosition() const { return position_; }
    BOOL LineTo(int x, int y);
    COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF GetPixel(int x, int y) const;
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const CRect* rect);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, DWORD rop);
    // Draws a whole picture stretched (smoothly) into the rectangle.
    BOOL DrawImage(const platform::Bitmap& image, const CRect& rect);

    // The picture this context draws on, or null.
    platform::Bitmap* Target() const { return target_; }

protected:
    void SetTarget(platform::Bitmap* target) { target_ = target; }

private:
    void FillBand(int left, int top, int right, int bottom, COLORREF colour);

    platform::Bitmap* target_ = nullptr;
    CBitmap* bitmap_ = nullptr;
    CFont* font_ = nullptr;
    CPen* pen_ = nullptr;
    CBrush* brush_ = nullptr;
    int stockBrush_ = WHITE_BRUSH;
    int stockPen_ = BLACK_PEN;
    COLORREF textColour_ = RGB(0, 0, 0);
    COLORREF bkColour_ = RGB(255, 255, 255);
    bool textColourSet_ = false;
    bool bkColourSet_ = false;
    int bkMode_ = OPAQUE;
    int stretchMode_ = COLORONCOLOR;
    CPoint position_;
};
