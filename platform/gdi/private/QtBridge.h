#pragma once

// Conversions between the platform layer's types and Qt's, for the platform's own sources only.

#include <QFont>
#include <QImage>
#include <QString>

#include "base/CString.h"
#include "gdi/Bitmap.h"
#include "gdi/GdiObjects.h"

namespace platform {

QString ToQString(const CString& text);
CString FromQString(const QString& text);

// A deep copy, so the image can go to another thread.
QImage ToQImage(const Bitmap& bitmap);
Bitmap FromQImage(const QImage& image);

// A view of the pixels to paint on; valid while the bitmap is neither copied nor destroyed.
QImage PaintableView(Bitmap& bitmap);

// The installed font for a font description, sized so its cell height matches.
QFont ToQFont(const LOGFONT& font);
QFont DialogFont(std::u16string_view face, int pixelHeight);

}  // namespace platform
