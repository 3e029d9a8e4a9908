#include "gdi/Picture.h"

#include <QImage>

#include "gdi/QtBridge.h"

namespace platform {

std::optional<Bitmap> DecodePicture(std::string_view bytes) {
    QImage image;
    if (bytes.empty() || !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                             static_cast<int>(bytes.size()))) {
        return std::nullopt;
    }
    return FromQImage(image);
}

}  // namespace platform
