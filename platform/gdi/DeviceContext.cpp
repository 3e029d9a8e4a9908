/*
 * Draws text, lines, rectangles and pictures into the bitmap selected into a context. Selecting a
 * CBitmap points target_ at its image, and later calls write there: solid areas through FillBand,
 * thin lines pixel by pixel, text, wide lines and scaled pictures through a QPainter on a view of
 * the same memory. Selected objects are kept as plain pointers and never freed here, so they must
 * outlive their selection. A selected pen or brush takes precedence over the stock one. Without a
 * target no pixel changes, though attributes and the current position still do.
 */
#include "gdi/DeviceContext.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "QtBridge.h"

namespace {

// SetPixel and GetPixel return this for a point outside the picture. Colours built by RGB have a
// zero top byte, so none of them can equal it.
constexpr COLORREF kInvalidColour = 0xFFFFFFFF;

QColor ToQColor(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// Text needs Qt's font database, which only a GUI application object provides.
bool CanDrawText() {
    // The cast gives null both when no application object exists and when it is a plain
    // QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Stands in when no font is selected or the selected one has been deleted. The negative height
// asks for 11-pixel characters.
LOGFONT DefaultFont() {
    LOGFONT font;
    font.lfHeight = -11;
    font.lfWeight = FW_NORMAL;
    SetFaceName(font, u"MS Shell Dlg");
    return font;
}

// Translates DT_ flags to Qt's. DT_LEFT and DT_TOP are zero and cannot be tested, so they are the
// fallback branches. For example 0x25 (centre, vertical centre, single line) gives AlignHCenter,
// AlignVCenter, TextSingleLine and TextShowMnemonic.
int QtTextFlags(UINT format) {
    int flags = 0;
    if ((format & DT_CENTER) != 0) {
        flags |= Qt::AlignHCenter;
    } else if ((format & DT_RIGHT) != 0) {
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignLeft;
    }
    // Vertical placement counts only together with DT_SINGLELINE; other text starts at the top.
    if ((format & DT_SINGLELINE) != 0 && (format & DT_VCENTER) != 0) {
        flags |= Qt::AlignVCenter;
    } else if ((format & DT_SINGLELINE) != 0 && (format & DT_BOTTOM) != 0) {
        flags |= Qt::AlignBottom;
    } else {
        flags |= Qt::AlignTop;
    }
    if ((format & DT_SINGLELINE) != 0) {
        flags |= Qt::TextSingleLine;
    }
    if ((format & DT_WORDBREAK) != 0) {
        flags |= Qt::TextWordWrap;
    }
    // Prefix handling is on unless switched off: "&File" is drawn as "File" with the F underlined.
    if ((format & DT_NOPREFIX) == 0) {
        flags |= Qt::TextShowMnemonic;
    }
    return flags;
}

}  // namespace

// Leaves the context without a picture until a bitmap is selected. The argument is not needed,
// since pictures have one pixel format.
BOOL CDC::CreateCompatibleDC(CDC* /*dc*/) {
    DeleteDC();
    return TRUE;
}

// Only forgets the selections. Colours, modes, stock choices and the current position keep their
// values.
BOOL CDC::DeleteDC() {
    target_ = nullptr;
    bitmap_ = nullptr;
    font_ = nullptr;
    pen_ = nullptr;
    brush_ = nullptr;
    return TRUE;
}

// target_ points at the image inside the CBitmap, so a picture created in that CBitmap later is
// drawn on without selecting it again. A target set through SetTarget is not recorded in bitmap_,
// so it is not what this returns.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    CBitmap* previous = std::exchange(bitmap_, bitmap);
    target_ = bitmap != nullptr ? &bitmap->Image() : nullptr;
    return previous;
}

CFont* CDC::SelectObject(CFont* font) {
    return std::exchange(font_, font);
}

// Passing null goes back to the stock pen chosen last.
CPen* CDC::SelectObject(CPen* pen) {
    return std::exchange(pen_, pen);
}

CBrush* CDC::SelectObject(CBrush* brush) {
    return std::exchange(brush_, brush);
}

// Clears the selected pen or brush, which would otherwise hide the stock one. The result only
// tells whether the object is known, so a caller that wants the earlier selection back must keep
// it itself.
BOOL CDC::SelectStockObject(int object) {
    switch (object) {
        case WHITE_BRUSH:
        case BLACK_BRUSH:
        case NULL_BRUSH:
            brush_ = nullptr;
            stockBrush_ = object;
            return TRUE;
        case WHITE_PEN:
        case BLACK_PEN:
        case NULL_PEN:
            pen_ = nullptr;
            stockPen_ = object;
            return TRUE;
        default:
            return FALSE;
    }
}

// The flag is raised even when the colour is the same as before, and nothing here lowers it again.
COLORREF CDC::SetTextColor(COLORREF colour) {
    textColourSet_ = true;
    return std::exchange(textColour_, colour);
}

COLORREF CDC::SetBkColor(COLORREF colour) {
    bkColourSet_ = true;
    return std::exchange(bkColour_, colour);
}

int CDC::SetBkMode(int mode) {
    return std::exchange(bkMode_, mode);
}

int CDC::SetStretchBltMode(int mode) {
    return std::exchange(stretchMode_, mode);
}

// Draws one line with its top left corner at (x, y). Having nothing to draw on or no text counts
// as success; a missing GUI application does not.
BOOL CDC::TextOut(int x, int y, const CString& text) {
    if (target_ == nullptr || target_->IsNull() || text.IsEmpty()) {
        return TRUE;
    }
    if (!CanDrawText()) {
        return FALSE;
    }
    const LOGFONT logFont = font_ != nullptr && !font_->IsNull() ? font_->LogFont() : DefaultFont();
    const QFont font = platform::ToQFont(logFont);
    const QFontMetrics metrics(font);
    const QString string = platform::ToQString(text);
    // The view writes straight into the target's pixels. The painter is declared after it and so
    // is destroyed first, as Qt requires of a paint device.
    QImage image = platform::PaintableView(*target_);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, logFont.lfQuality != NONANTIALIASED_QUALITY);
    painter.setFont(font);
    // Moving the origin before rotating makes the text and its background turn about (x, y).
    painter.translate(x, y);
    if (logFont.lfEscapement != 0) {
        // Escapement counts tenths of a degree counter-clockwise and QPainter turns clockwise in
        // degrees, so 900 becomes -90.
        painter.rotate(-logFont.lfEscapement / 10.0);
    }
    if (bkMode_ == OPAQUE) {
        painter.fillRect(QRect(0, 0, metrics.horizontalAdvance(string), metrics.height()),
                         ToQColor(bkColour_));
    }
    painter.setPen(ToQColor(textColour_));
    // Qt places text by its baseline; going down by the ascent puts the top of the line at the
    // origin.
    painter.drawText(0, metrics.ascent(), string);
    return TRUE;
}

// Returns the height of the laid-out text, or 0 when it cannot draw. The rectangle is only read.
int CDC::DrawText(const CString& text, CRect* rect, UINT format) {
    if (rect == nullptr || target_ == nullptr || target_->IsNull() || !CanDrawText()) {
        return 0;
    }
    const LOGFONT logFont = font_ != nullptr && !font_->IsNull() ? font_->LogFont() : DefaultFont();
    const QFont font = platform::ToQFont(logFont);
    const QRect area(rect->left, rect->top, rect->Width(), rect->Height());
    const int flags = QtTextFlags(format);
    QImage image = platform::PaintableView(*target_);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, logFont.lfQuality != NONANTIALIASED_QUALITY);
    painter.setFont(font);
    const QString string = platform::ToQString(text);
    // Measured with the same flags as the drawing, so an opaque background covers the text's own
    // area and not the whole rectangle.
    const QRect bounds = painter.boundingRect(area, flags, string);
    if (bkMode_ == OPAQUE) {
        painter.fillRect(bounds, ToQColor(bkColour_));
    }
    painter.setPen(ToQColor(textColour_));
    painter.drawText(area, flags, string);
    return bounds.height();
}

// Needs no picture. The size is that of a single unrotated line, whatever the font's escapement.
CSize CDC::GetTextExtent(const CString& text) const {
    if (!CanDrawText()) {
        return {};
    }
    const LOGFONT logFont = font_ != nullptr && !font_->IsNull() ? font_->LogFont() : DefaultFont();
    const QFontMetrics metrics(platform::ToQFont(logFont));
    return {metrics.horizontalAdvance(platform::ToQString(text)), metrics.height()};
}

// Fills a half-open area with an opaque colour, cut to the picture: on a picture 10 wide, left -3
// and right 4 fill columns 0 to 3. Reversed or empty areas draw nothing.
void CDC::FillBand(int left, int top, int right, int bottom, COLORREF colour) {
    if (target_ == nullptr || target_->IsNull()) {
        return;
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, target_->Width());
    bottom = std::min(bottom, target_->Height());
    if (left >= right || top >= bottom) {
        return;
    }
    // Fetched after the early returns, so an empty band does not make the bitmap take its own copy
    // of shared pixels.
    std::uint32_t* bits = target_->MutableBits();
    const std::uint32_t argb = platform::ArgbFromColour(colour);
    for (int y = top; y < bottom; ++y) {
        std::fill(bits + static_cast<std::ptrdiff_t>(y) * target_->Width() + left,
                  bits + static_cast<std::ptrdiff_t>(y) * target_->Width() + right, argb);
    }
}

// Assigns bkColour_ directly, so BkColourSet() stays as it was.
void CDC::FillSolidRect(const CRect& rect, COLORREF colour) {
    bkColour_ = colour;
    FillBand(rect.left, rect.top, rect.right, rect.bottom, colour);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
    FillSolidRect(CRect(x, y, x + cx, y + cy), colour);
}

BOOL CDC::FillRect(const CRect* rect, CBrush* brush) {
    if (rect == nullptr || brush == nullptr || brush->IsNull()) {
        return FALSE;
    }
    FillBand(rect->left, rect->top, rect->right, rect->bottom, brush->Colour());
    return TRUE;
}

// Draws four one-pixel bands inside the rectangle. For (0, 0, 5, 4) they are rows 0 and 3 and
// columns 0 and 4.
void CDC::FrameRect(const CRect* rect, CBrush* brush) {
    if (rect == nullptr || brush == nullptr || brush->IsNull()) {
        return;
    }
    const COLORREF colour = brush->Colour();
    FillBand(rect->left, rect->top, rect->right, rect->top + 1, colour);
    FillBand(rect->left, rect->bottom - 1, rect->right, rect->bottom, colour);
    FillBand(rect->left, rect->top, rect->left + 1, rect->bottom, colour);
    FillBand(rect->right - 1, rect->top, rect->right, rect->bottom, colour);
}

CPoint CDC::MoveTo(int x, int y) {
    return std::exchange(position_, CPoint{x, y});
}

// The current position moves even when nothing is drawn, so a chain of calls continues from the
// right point.
BOOL CDC::LineTo(int x, int y) {
    const CPoint from = std::exchange(position_, CPoint{x, y});
    const bool nullPen = pen_ != nullptr ? pen_->Style() == PS_NULL : stockPen_ == NULL_PEN;
    if (target_ == nullptr || target_->IsNull() || nullPen) {
        return TRUE;
    }
    const COLORREF colour =
        pen_ != nullptr ? pen_->Colour() : (stockPen_ == WHITE_PEN ? RGB(255, 255, 255) : 0);
    const int width = pen_ != nullptr ? pen_->Width() : 1;
    // Flat caps end a wide line at its end points instead of extending it by half the pen width.
    if (width > 1) {
        QImage image = platform::PaintableView(*target_);
        QPainter painter(&image);
        painter.setPen(QPen(ToQColor(colour), width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(from.x, from.y, x, y);
        return TRUE;
    }
    // One-pixel line without its end point.
    const int dx = std::abs(x - from.x);
    // dy is kept negative so that one error term serves both axes. From (0, 0) to (3, 1), dx is 3,
    // dy -1 and error starts at 2; the pixels drawn are (0, 0), (1, 0) and (2, 1).
    const int dy = -std::abs(y - from.y);
    const int stepX = from.x < x ? 1 : -1;
    const int stepY = from.y < y ? 1 : -1;
    int error = dx + dy;
    const std::uint32_t argb = platform::ArgbFromColour(colour);
    for (CPoint p = from; p.x != x || p.y != y;) {
        target_->SetPixel(p.x, p.y, argb);
        // Taken once before either step, so both tests see the same error and a diagonal move can
        // change x and y together.
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            p.x += stepX;
        }
        if (doubled <= dx) {
            error += dx;
            p.y += stepY;
        }
    }
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
    if (target_ == nullptr || x < 0 || y < 0 || x >= target_->Width() || y >= target_->Height()) {
        return kInvalidColour;
    }
    target_->SetPixel(x, y, platform::ArgbFromColour(colour));
    return colour;
}

COLORREF CDC::GetPixel(int x, int y) const {
    if (target_ == nullptr || x < 0 || y < 0 || x >= target_->Width() || y >= target_->Height()) {
        return kInvalidColour;
    }
    return target_->Colour(x, y);
}

// Fills first and draws the outline over it. With no brush selected the stock brush fills; a
// selected brush that was deleted fills nothing.
BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    if (brush_ != nullptr && !brush_->IsNull()) {
        FillBand(left, top, right, bottom, brush_->Colour());
    } else if (brush_ == nullptr && stockBrush_ != NULL_BRUSH) {
        FillBand(left, top, right, bottom, stockBrush_ == BLACK_BRUSH ? 0 : RGB(255, 255, 255));
    }
    const bool nullPen = pen_ != nullptr ? pen_->Style() == PS_NULL : stockPen_ == NULL_PEN;
    if (nullPen) {
        return TRUE;
    }
    const COLORREF colour =
        pen_ != nullptr ? pen_->Colour() : (stockPen_ == WHITE_PEN ? RGB(255, 255, 255) : 0);
    const int width = pen_ != nullptr ? pen_->Width() : 1;
    // The pen runs along the outermost pixels of the rectangle, centred on them.
    const int low = width / 2;
    // For left 10 and right 20, a pen of width 3 covers columns 9 to 11 and 18 to 20. With width 2
    // it covers 9 to 10 and 18 to 19, the odd pixel falling to the left or top.
    const int high = width - low;
    const int l = left - low;
    const int t = top - low;
    const int r = right - 1 + high;
    const int b = bottom - 1 + high;
    FillBand(l, t, r, t + width, colour);
    FillBand(l, b - width, r, b, colour);
    FillBand(l, t, l + width, b, colour);
    FillBand(r - width, t, r, b, colour);
    return TRUE;
}

BOOL CDC::Rectangle(const CRect* rect) {
    return rect != nullptr ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

// Copies pixels with their alpha, unscaled; the raster operation is not looked at.
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                 DWORD /*rop*/) {
    if (source == nullptr || source->Target() == nullptr || target_ == nullptr) {
        return FALSE;
    }
    // This copy keeps the original pixels once the target is written to, so a picture can be
    // copied onto an overlapping part of itself.
    const platform::Bitmap from = *source->Target();
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const int fx = sourceX + column;
            const int fy = sourceY + row;
            // Points outside the source are skipped and leave the target as it was.
            if (fx >= 0 && fy >= 0 && fx < from.Width() && fy < from.Height()) {
                target_->SetPixel(x + column, y + row, from.Pixel(fx, fy));
            }
        }
    }
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, DWORD /*rop*/) {
    if (source == nullptr || source->Target() == nullptr || target_ == nullptr ||
        target_->IsNull()) {
        return FALSE;
    }
    // ToQImage copies the pixels, so source and target may be the same picture.
    const QImage from = platform::ToQImage(*source->Target());
    QImage image = platform::PaintableView(*target_);
    QPainter painter(&image);
    // Source mode replaces the target's pixels, alpha included, instead of blending over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, stretchMode_ == HALFTONE);
    painter.drawImage(QRect(x, y, width, height), from,
                      QRect(sourceX, sourceY, sourceWidth, sourceHeight));
    return TRUE;
}

// Scales to the rectangle's width and height separately, so proportions can change. The stretch
// mode has no effect here.
BOOL CDC::DrawImage(const platform::Bitmap& picture, const CRect& rect) {
    if (picture.IsNull() || target_ == nullptr || target_->IsNull()) {
        return FALSE;
    }
    const QImage from = platform::ToQImage(picture);
    QImage image = platform::PaintableView(*target_);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(rect.left, rect.top, rect.Width(), rect.Height()), from);
    return TRUE;
}
