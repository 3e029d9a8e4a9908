/*
 * Keeps pixels in a block that several bitmaps can share and that is copied only on writing. Reads
 * go straight to the block, while writes pass through MutableBits, which clones it first if
 * another bitmap holds it.
 */
#include "gdi/Bitmap.h"

#include <atomic>

namespace platform {

Bitmap::Bitmap(int width, int height, std::uint32_t argb) {
    // A width or height of zero or less leaves the bitmap without a block.
    if (width > 0 && height > 0) {
        pixels_ = std::make_shared<Pixels>(
            Pixels{width, height,
                   std::vector<std::uint32_t>(
                       static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb)});
    }
}

std::uint32_t Bitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return 0;
    }
    // Pixels lie row by row: in a bitmap 4 wide, x 1 and y 2 give index 9.
    return pixels_->data[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()) +
                         static_cast<std::size_t>(x)];
}

COLORREF Bitmap::Colour(int x, int y) const {
    return ColourFromArgb(Pixel(x, y));
}

void Bitmap::SetPixel(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return;
    }
    MutableBits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()) +
                  static_cast<std::size_t>(x)] = argb;
}

std::uint32_t* Bitmap::MutableBits() {
    if (!pixels_) {
        return nullptr;
    }
    // After a clone, a pointer returned earlier still refers to the old block, so fetch it anew
    // once the bitmap has been copied.
    if (pixels_.use_count() > 1) {
        pixels_ = std::make_shared<Pixels>(*pixels_);
    }
    // The last other owner may have been a host on another thread that has just let go: its reads
    // of the pixels come before our writes.
    std::atomic_thread_fence(std::memory_order_acquire);
    return pixels_->data.data();
}

bool operator==(const Bitmap& a, const Bitmap& b) {
    // Bitmaps sharing a block are equal without comparing pixels, and so are two empty ones.
    if (a.pixels_ == b.pixels_) {
        return true;
    }
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    return a.IsNull() || a.pixels_->data == b.pixels_->data;
}

}  // namespace platform
