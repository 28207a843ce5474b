/*
 * Checks the pure helpers for colours, rectangles and raster codes by value, with no drawing
 * involved. Rectangles are half open throughout: left and top belong to them, right and bottom do
 * not.
 */
#include "platform/GdiTypes.h"

#include <gtest/gtest.h>

using namespace platform::gdi;

TEST(GdiTypes, ColourComponents) {
    // Red sits in the lowest byte, so the hexadecimal value reads backwards from the arguments.
    static_assert(RGB(0x12, 0x34, 0x56) == 0x00563412u);
    EXPECT_EQ(GetRValue(0x00563412u), 0x12);
    EXPECT_EQ(GetGValue(0x00563412u), 0x34);
    EXPECT_EQ(GetBValue(0x00563412u), 0x56);
}

TEST(GdiTypes, RectangleHelpers) {
    const RECT a{0, 0, 10, 10};
    const RECT b{5, 5, 20, 8};
    EXPECT_EQ(intersect(a, b), (RECT{5, 5, 10, 8}));
    EXPECT_EQ(intersect(a, RECT{10, 0, 20, 10}), RECT{});  // touching edges share no pixel
    EXPECT_EQ(unionOf(a, b), (RECT{0, 0, 20, 10}));
    EXPECT_EQ(unionOf(RECT{}, b), b);
    EXPECT_EQ(unionOf(a, RECT{3, 3, 3, 9}), a);  // an empty rectangle does not count
    EXPECT_EQ(offset(b, -5, 2), (RECT{0, 7, 15, 10}));
    EXPECT_EQ(width(b), 15);
    EXPECT_EQ(height(b), 3);
    EXPECT_TRUE(contains(a, POINT{9, 9}));
    // x = 10 is the exclusive right edge, though 10 is fine as the right side of a contained
    // rectangle below.
    EXPECT_FALSE(contains(a, POINT{10, 9}));
    EXPECT_TRUE(contains(a, RECT{2, 2, 10, 10}));
    EXPECT_FALSE(contains(a, b));
    EXPECT_TRUE(isEmpty(RECT{4, 4, 4, 9}));
}

TEST(GdiTypes, RasterOperationCodes) {
    EXPECT_EQ(rop3Index(SRCCOPY), 0xCC);
    EXPECT_EQ(rop3Index(ROP_PSDPXAX), 0xB8);
    // The second code moves up into the top byte, 0xB8, above the first one's 0xE2.
    EXPECT_EQ(MAKEROP4(0x00E20000u, 0x00B80000u), 0xB8E20000u);
}
