/*
 * Draws into a small bitmap in memory and checks the result pixel by pixel. The fixture selects a
 * 20 by 10 bitmap into a device context and paints it white, so a test draws through dc and reads
 * back through dc or the bitmap's image. The edges are what matters most: which end points,
 * borders and outside positions count as drawn.
 */
#include <gtest/gtest.h>

#include "gdi/DeviceContext.h"
#include "gdi/GdiObjects.h"
#include "gdi/Picture.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

class Gdi : public ::testing::Test {
protected:
    void SetUp() override {
        bitmap.CreateCompatibleBitmap(nullptr, 20, 10);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(CRect(0, 0, 20, 10), kWhite);
    }
    // Compares exact colours, so a blended pixel at the edge of a shape would count for neither
    // red nor white.
    int Count(COLORREF colour) const {
        int count = 0;
        for (int y = 0; y < bitmap.Image().Height(); ++y) {
            for (int x = 0; x < bitmap.Image().Width(); ++x) {
                count += bitmap.Image().Colour(x, y) == colour ? 1 : 0;
            }
        }
        return count;
    }

    // Declared before dc, so it is destroyed after the context it is selected into.
    CBitmap bitmap;
    CDC dc;
};

TEST_F(Gdi, FillingMakesTheColourTheBackgroundColour) {
    EXPECT_EQ(dc.GetBkColor(), kWhite);
    // The right and bottom edges of the rectangle are exclusive: 20 times 10 gives 200 pixels, the
    // whole bitmap.
    EXPECT_EQ(Count(kWhite), 200);
    EXPECT_EQ(bitmap.GetSize(), (CSize{20, 10}));
}

TEST_F(Gdi, OnePixelLinesLeaveOutTheirEndPoint) {
    CPen pen(PS_SOLID, 1, kRed);
    dc.SelectObject(&pen);
    dc.MoveTo(2, 2);
    dc.LineTo(6, 6);
    // The pixels (2,2) to (5,5). The end point stays free, but the current position still moves
    // there, ready for the next line.
    EXPECT_EQ(Count(kRed), 4);
    EXPECT_EQ(dc.GetPixel(5, 5), kRed);
    EXPECT_EQ(dc.GetPixel(6, 6), kWhite);
    EXPECT_EQ(dc.GetCurrentPosition(), (CPoint{6, 6}));
}

TEST_F(Gdi, RectangleFramesWithThePenAndFillsWithTheBrush) {
    CPen pen(PS_SOLID, 2, kRed);
    dc.SelectObject(&pen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(0, 0, 20, 10);
    // A two-pixel pen centred on the outermost pixels: one of them inside at the top and left,
    // two at the right and bottom.
    EXPECT_EQ(dc.GetPixel(0, 5), kRed);
    // On the left the pen covers columns -1 and 0, so column 1 stays white. On the right it is
    // centred on column 19, the last one before the exclusive edge at 20, and covers 18 and 19.
    EXPECT_EQ(dc.GetPixel(1, 5), kWhite);
    EXPECT_EQ(dc.GetPixel(19, 5), kRed);
    EXPECT_EQ(dc.GetPixel(18, 5), kRed);
    EXPECT_EQ(dc.GetPixel(10, 0), kRed);
    EXPECT_EQ(dc.GetPixel(10, 9), kRed);
    EXPECT_EQ(dc.GetPixel(10, 5), kWhite);
}

TEST_F(Gdi, BitBltCopiesPixels) {
    dc.SetPixel(3, 4, kRed);
    CBitmap copy;
    copy.CreateCompatibleBitmap(nullptr, 20, 10);
    CDC target;
    target.CreateCompatibleDC(nullptr);
    target.SelectObject(&copy);
    target.BitBlt(0, 0, 20, 10, &dc, 0, 0, SRCCOPY);
    EXPECT_EQ(copy.Image(), bitmap.Image());
    EXPECT_EQ(target.GetPixel(3, 4), kRed);
    // Column 25 lies outside the 20 columns, and GetPixel answers with the invalid colour instead
    // of failing.
    EXPECT_EQ(target.GetPixel(25, 4), 0xFFFFFFFFU);
}

TEST(Picture, BytesThatAreNoPictureGiveNothing) {
    // Empty input and plain text both end in an empty optional, so a caller tests the result and
    // needs no handler for exceptions.
    EXPECT_FALSE(platform::DecodePicture("").has_value());
    EXPECT_FALSE(platform::DecodePicture("not a picture").has_value());
}

}  // namespace
