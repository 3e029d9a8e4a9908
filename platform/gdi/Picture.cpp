/*
 * Decodes picture bytes into a Bitmap and writes a Bitmap as PNG, both by way of a QImage.
 */
#include "gdi/Picture.h"

#include <QImage>
#include <algorithm>

#include "QtBridge.h"

namespace platform {

std::optional<Bitmap> DecodePicture(std::string_view bytes) {
    QImage image;
    if (bytes.empty() || !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                             static_cast<int>(bytes.size()))) {
        return std::nullopt;
    }
    return FromQImage(image);
}

bool SavePng(const Bitmap& picture, const std::filesystem::path& file) {
    if (picture.IsNull()) {
        return false;
    }
    const std::uint32_t* bits = picture.Bits();
    const auto count = static_cast<std::size_t>(picture.Width()) * picture.Height();
    // A single pixel with alpha below 0xFF is enough to keep the alpha channel in the file.
    const bool opaque =
        std::all_of(bits, bits + count, [](std::uint32_t argb) { return (argb >> 24) == 0xFF; });
    QImage image = ToQImage(picture);
    if (opaque) {
        // RGB32 has no alpha, so the PNG writer stores none.
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    return image.save(QString::fromStdString(file.string()), "PNG");
}

}  // namespace platform
