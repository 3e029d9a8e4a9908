#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "gdi/Bitmap.h"

namespace platform {

// Decodes a JPEG or PNG picture; nothing when the bytes are not one.
std::optional<Bitmap> DecodePicture(std::string_view bytes);

// Writes the picture to a PNG file (without an alpha channel when every pixel is opaque); false
// for a null picture or a file that cannot be written.
bool SavePng(const Bitmap& picture, const std::filesystem::path& file);

}  // namespace platform
