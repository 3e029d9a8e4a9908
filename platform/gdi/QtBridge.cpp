/*
 * Converts strings, pictures and fonts between the platform types and Qt's. ToQImage and
 * FromQImage copy pixels, while PaintableView lets Qt paint directly into a Bitmap. Both font
 * functions pass the face through SubstituteFace before Qt looks it up.
 */
#include "QtBridge.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/FontSubstitutes.h"

namespace platform {

// The length is passed along, so a zero character inside the text does not end it.
QString ToQString(const CString& text) {
    return QString::fromUtf16(text.Str().data(), static_cast<qsizetype>(text.Str().size()));
}

CString FromQString(const QString& text) {
    return CString(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                                  static_cast<std::size_t>(text.size())));
}

QImage ToQImage(const Bitmap& bitmap) {
    if (bitmap.IsNull()) {
        return {};
    }
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::memcpy(image.scanLine(y),
                    bitmap.Bits() + static_cast<std::ptrdiff_t>(y) * bitmap.Width(),
                    static_cast<std::size_t>(bitmap.Width()) * 4);
    }
    return image;
}

Bitmap FromQImage(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    // Other formats are converted first, so each row is 4 bytes per pixel and can be copied whole.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Bitmap bitmap(argb.width(), argb.height());
    std::uint32_t* bits = bitmap.MutableBits();
    for (int y = 0; y < argb.height(); ++y) {
        std::memcpy(bits + static_cast<std::ptrdiff_t>(y) * argb.width(), argb.constScanLine(y),
                    static_cast<std::size_t>(argb.width()) * 4);
    }
    return bitmap;
}

// The image owns no memory: the bitmap must outlive it and keep its pixels in place. MutableBits
// first separates them from other copies, so painting does not show there.
QImage PaintableView(Bitmap& bitmap) {
    return QImage(reinterpret_cast<uchar*>(bitmap.MutableBits()), bitmap.Width(), bitmap.Height(),
                  static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_ARGB32);
}

QFont ToQFont(const LOGFONT& font) {
    const std::u16string_view face(font.lfFaceName);
    QFont result(ToQString(CString(SubstituteFace(face.empty() ? kDefaultDialogFace : face))));
    // Height 0 means no preference and becomes 16 pixels.
    const int requested = font.lfHeight == 0 ? 16 : std::abs(font.lfHeight);
    result.setPixelSize(std::max(1, requested));
    if (font.lfHeight > 0) {
        // A positive height asks for the cell (ascent and descent), not the character height.
        const int cell = QFontMetrics(result).height();
        // Scales the size by wanted over measured height: if 16 is asked for and the cell measures
        // 19, 16 * 16 / 19 rounds to 13.
        if (cell > 0) {
            result.setPixelSize(std::max(
                1,
                static_cast<int>(std::lround(static_cast<double>(requested) * requested / cell))));
        }
    }
    if (font.lfWidth > 0) {
        const int average = QFontMetrics(result).averageCharWidth();
        if (average > 0) {
            // Stretch is a percentage of the natural width: 8 wanted against an average of 6 gives
            // 133. This comes after the height is settled, since the average depends on it.
            result.setStretch(std::clamp(font.lfWidth * 100 / average, 1, 4000));
        }
    }
    result.setWeight(font.lfWeight <= 0
                         ? QFont::Normal
                         : static_cast<QFont::Weight>(std::clamp<int>(font.lfWeight, 1, 1000)));
    result.setItalic(font.lfItalic != 0);
    result.setUnderline(font.lfUnderline != 0);
    result.setStrikeOut(font.lfStrikeOut != 0);
    if (font.lfQuality == NONANTIALIASED_QUALITY) {
        result.setStyleStrategy(QFont::NoAntialias);
    }
    return result;
}

// Takes the height as character height, without the cell correction in ToQFont.
QFont DialogFont(std::u16string_view face, int pixelHeight) {
    QFont result(ToQString(CString(SubstituteFace(face.empty() ? kDefaultDialogFace : face))));
    result.setPixelSize(std::max(1, pixelHeight));
    return result;
}

}  // namespace platform
