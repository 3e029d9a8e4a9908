#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/WinTypes.h"

namespace platform {

// A picture the code drew or loaded: 32-bit pixels 0xAARRGGBB, row by row. Copies share their
// pixels until one of them is written to, so a copy handed to another thread stays as it was.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, std::uint32_t argb = 0);

    int Width() const { return pixels_ ? pixels_->width : 0; }
    int Height() const { return pixels_ ? pixels_->height : 0; }
    CSize Size() const { return {Width(), Height()}; }
    bool IsNull() const { return Width() == 0 || Height() == 0; }
    explicit operator bool() const { return !IsNull(); }

    // 0 outside the picture.
    std::uint32_t Pixel(int x, int y) const;
    // The colour of an opaque pixel (the alpha is left out).
    COLORREF Colour(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t argb);

    const std::uint32_t* Bits() const { return pixels_ ? pixels_->data.data() : nullptr; }
    // The pixels to write to; first makes them this bitmap's own.
    std::uint32_t* MutableBits();

    friend bool operator==(const Bitmap& a, const Bitmap& b);

private:
    struct Pixels {
        int width;
        int height;
        std::vector<std::uint32_t> data;
    };
    std::shared_ptr<Pixels> pixels_;
};

inline constexpr std::uint32_t ArgbFromColour(COLORREF colour) {
    return 0xFF000000U | (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(colour)) << 8) |
           static_cast<std::uint32_t>(GetBValue(colour));
}

inline constexpr COLORREF ColourFromArgb(std::uint32_t argb) {
    return RGB(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
               static_cast<int>(argb & 0xFF));
}

}  // namespace platform
