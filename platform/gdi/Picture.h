#pragma once

#include <optional>
#include <string_view>

#include "gdi/Bitmap.h"

namespace platform {

// Decodes a JPEG or PNG picture; nothing when the bytes are not one.
std::optional<Bitmap> DecodePicture(std::string_view bytes);

}  // namespace platform
