// Raster operations: every ternary operation against its truth table, the
// two the menus and soft keys compose with, and the icon rule of MaskBlt.

#include <gtest/gtest.h>

#include "platform/Gdi.h"
#include "support/Pixels.h"

using namespace platform::gdi;
using pixels::Canvas;

namespace {

constexpr COLORREF W = 0x00FFFFFF;
constexpr COLORREF B = 0x00000000;

// Pixel i of the 8 carries the combination i = P*4 + S*2 + D.
struct Planes {
    Canvas destination{8, 1};
    Canvas source{8, 1};
    Canvas pattern{8, 1};
    HBRUSH brush = nullptr;

    void reset() {
        for (LONG i = 0; i < 8; ++i) {
            SetPixel(destination, i, 0, (i & 1) ? W : B);
            SetPixel(source, i, 0, (i & 2) ? W : B);
            SetPixel(pattern, i, 0, (i & 4) ? W : B);
        }
    }
    Planes() {
        reset();
        brush = CreatePatternBrush(pattern.bitmap());
        SelectObject(destination, brush);
    }
    ~Planes() {
        SelectObject(destination, GetStockObject(WHITE_BRUSH));
        DeleteObject(brush);
    }
};

}  // namespace

TEST(RasterOperations, EveryTernaryOperationFollowsItsTruthTable) {
    Planes planes;
    for (int index = 0; index < 256; ++index) {
        planes.reset();
        ASSERT_TRUE(BitBlt(planes.destination, 0, 0, 8, 1, planes.source, 0, 0, static_cast<DWORD>(index) << 16));
        for (LONG i = 0; i < 8; ++i) {
            const COLORREF expected = ((index >> i) & 1) ? W : B;
            ASSERT_EQ(planes.destination.at(i, 0), expected) << "operation " << index << " combination " << i;
        }
    }
}

TEST(RasterOperations, NamedCodesCarryTheirTables) {
    struct Case {
        DWORD rop;
        int index;
    } cases[] = {{SRCCOPY, 0xCC}, {SRCPAINT, 0xEE}, {SRCAND, 0x88}, {SRCINVERT, 0x66}, {NOTSRCCOPY, 0x33},
                 {PATCOPY, 0xF0}, {PATINVERT, 0x5A}, {DSTINVERT, 0x55}, {BLACKNESS, 0x00}, {WHITENESS, 0xFF},
                 {ROP_PSDPXAX, 0xB8}, {ROP_DPA, 0xA0}};
    for (const Case& c : cases) EXPECT_EQ(rop3Index(c.rop), c.index) << std::hex << c.rop;
}

TEST(RasterOperations, BrushWhereTheSourceIsBlackDestinationWhereWhite) {
    // Soft-key captions: a black-on-white picture copied in the brush colour.
    Canvas screen(4, 1, RGB(10, 20, 30));
    Canvas picture(4, 1, W);
    SetPixel(picture, 1, 0, B);
    SetPixel(picture, 2, 0, B);
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    SelectObject(screen, red);
    BitBlt(screen, 0, 0, 4, 1, picture, 0, 0, ROP_PSDPXAX);
    EXPECT_EQ(screen.at(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(screen.at(1, 0), RGB(200, 0, 0));
    EXPECT_EQ(screen.at(2, 0), RGB(200, 0, 0));
    EXPECT_EQ(screen.at(3, 0), RGB(10, 20, 30));
    SelectObject(screen, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(RasterOperations, MaskedOperationPaintsTheBrushWhereMaskAndImageAgree) {
    // An icon's AND mask m and XOR image x: m == x takes the brush, else the
    // destination stays (fore 0xE2 where m is 1, back 0xB8 where it is 0).
    const BYTE maskBits[] = {0b10100000, 0};  // m for pixels 0..3: 1 0 1 0
    const BYTE imageBits[] = {0b11000000, 0};  // x for pixels 0..3: 1 1 0 0
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, maskBits);
    HBITMAP image = CreateBitmap(4, 1, 1, 1, imageBits);
    HDC imageDc = CreateCompatibleDC(nullptr);
    SelectObject(imageDc, image);
    Canvas screen(4, 1, RGB(1, 2, 3));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 250));
    SelectObject(screen, blue);
    ASSERT_TRUE(MaskBlt(screen, 0, 0, 4, 1, imageDc, 0, 0, mask, 0, 0, 0xB8E20000));
    EXPECT_EQ(screen.at(0, 0), RGB(0, 0, 250));  // m 1, x 1
    EXPECT_EQ(screen.at(1, 0), RGB(1, 2, 3));    // m 0, x 1
    EXPECT_EQ(screen.at(2, 0), RGB(1, 2, 3));    // m 1, x 0
    EXPECT_EQ(screen.at(3, 0), RGB(0, 0, 250));  // m 0, x 0
    SelectObject(screen, GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
    DeleteDC(imageDc);
    DeleteObject(image);
    DeleteObject(mask);
}

TEST(RasterOperations, PatternAndBlackensWhereThePatternIsBlack) {
    Canvas band(8, 2, W);
    const BYTE bits[] = {0b10000001, 0, 0b01111110, 0};  // 1 is white
    HBITMAP patternBitmap = CreateBitmap(8, 2, 1, 1, bits);
    HBRUSH pattern = CreatePatternBrush(patternBitmap);
    SelectObject(band, pattern);
    PatBlt(band, 0, 0, 8, 2, ROP_DPA);
    EXPECT_EQ(pixels::picture(band.pixels(), 8, RECT{0, 0, 8, 2}, B), ".######.\n#......#\n");
    SelectObject(band, GetStockObject(WHITE_BRUSH));
    DeleteObject(pattern);
    DeleteObject(patternBitmap);
}

TEST(RasterOperations, OverlappingCopyWithinOneBitmapReadsTheOldPixels) {
    Canvas c(6, 1, B);
    for (LONG i = 0; i < 6; ++i) SetPixel(c, i, 0, RGB(i, 0, 0));
    BitBlt(c, 2, 0, 4, 1, c, 0, 0, SRCCOPY);
    for (LONG i = 0; i < 6; ++i) EXPECT_EQ(c.at(i, 0), RGB(i < 2 ? i : i - 2, 0, 0)) << i;
}
