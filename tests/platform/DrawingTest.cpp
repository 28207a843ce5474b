// Shapes, clipping, origins and bitmaps of the drawing layer.

#include <gtest/gtest.h>

#include "platform/Framebuffer.h"
#include "platform/Gdi.h"
#include "platform/Windowing.h"
#include "support/Pixels.h"

using namespace platform::gdi;
using pixels::Canvas;

namespace {
// Fills a canvas before drawing, so a pixel that still has this colour was not touched. It must
// differ from the colours the tests draw with.
constexpr COLORREF SENTINEL = 0x00FF00FF;
constexpr COLORREF INK = RGB(0, 0, 0);

// Keeps a pen selected for one scope and owns it. The context must outlive the scope, because the
// destructor still uses it; copying a PenScope would delete the same pen twice.
struct PenScope {
    PenScope(HDC dc, int style, int width, COLORREF colour) : dc(dc), pen(CreatePen(style, width, colour)) {
        previous = SelectObject(dc, pen);
    }
    ~PenScope() {
        // The old pen goes back first, since an object that is still selected is not free to be
        // deleted.
        SelectObject(dc, previous);
        DeleteObject(pen);
    }
    HDC dc;
    HPEN pen;
    HGDIOBJ previous;
};
}  // namespace

TEST(Drawing, LinesLeaveOutTheirEndPoint) {
    Canvas c(6, 3, SENTINEL);
    MoveToEx(c, 0, 1, nullptr);
    // From x = 0 to x = 5 paints the five pixels 0 to 4. Consecutive segments therefore do not
    // paint their shared point twice.
    LineTo(c, 5, 1);
    EXPECT_EQ(pixels::picture(c.pixels(), 6, RECT{0, 0, 6, 3}, INK), "......\n#####.\n......\n");
    POINT previous;
    MoveToEx(c, 0, 0, &previous);
    EXPECT_EQ(previous, (POINT{5, 1}));  // the current position moved to the end
}

TEST(Drawing, WidePensDrawASquareNibAndFramesInside) {
    Canvas c(8, 8, SENTINEL);
    {
        PenScope pen(c, PS_SOLID, 2, INK);
        SelectObject(c, GetStockObject(NULL_BRUSH));
        // Right and bottom are exclusive, so the frame covers pixels 1 to 6. Two pixels of pen on
        // each side, all of it inside, leave the 2 x 2 hole at 3 and 4.
        Rectangle(c, 1, 1, 7, 7);
    }
    EXPECT_EQ(pixels::picture(c.pixels(), 8, RECT{0, 0, 8, 8}, INK),
              "........\n"
              ".######.\n"
              ".######.\n"
              ".##..##.\n"
              ".##..##.\n"
              ".######.\n"
              ".######.\n"
              "........\n");
    EXPECT_EQ(c.at(3, 3), SENTINEL);  // a null brush leaves the inside alone
    SelectObject(c, GetStockObject(WHITE_BRUSH));

    Canvas l(6, 4, SENTINEL);
    PenScope pen(l, PS_SOLID, 2, INK);
    MoveToEx(l, 1, 1, nullptr);
    // The path visits x = 1, 2 and 3, and the 2 x 2 nib reaches one pixel further right and down,
    // giving x 1 to 4 on rows 1 and 2.
    LineTo(l, 4, 1);
    EXPECT_EQ(pixels::picture(l.pixels(), 6, RECT{0, 0, 6, 4}, INK), "......\n.####.\n.####.\n......\n");
}

TEST(Drawing, DashedPenLeavesGapsInTheBackgroundColourWhenOpaque) {
    Canvas c(12, 2, SENTINEL);
    PenScope pen(c, PS_DASH, 1, INK);
    SetBkColor(c, RGB(255, 255, 255));
    SetBkMode(c, OPAQUE);
    MoveToEx(c, 0, 0, nullptr);
    LineTo(c, 12, 0);
    SetBkMode(c, TRANSPARENT);
    MoveToEx(c, 0, 1, nullptr);
    LineTo(c, 12, 1);
    // The dash is six pixels on and three off. Both rows have the same ink, so the two checks on
    // pixel 7, inside the gap, are what tell opaque from transparent.
    EXPECT_EQ(pixels::picture(c.pixels(), 12, RECT{0, 0, 12, 2}, INK), "######...###\n######...###\n");
    EXPECT_EQ(c.at(7, 0), RGB(255, 255, 255));
    EXPECT_EQ(c.at(7, 1), SENTINEL);
}

TEST(Drawing, EllipseIsInscribedInItsRectangle) {
    // An ordinary ellipse, a single pixel, and one that fills the canvas and so touches every
    // edge.
    for (const RECT r : {RECT{3, 2, 27, 14}, RECT{5, 5, 6, 6}, RECT{0, 0, 30, 20}}) {
        Canvas c(30, 20, SENTINEL);
        HBRUSH fill = CreateSolidBrush(RGB(0, 200, 0));
        SelectObject(c, fill);
        Ellipse(c, r.left, r.top, r.right, r.bottom);
        const auto px = c.pixels();
        EXPECT_TRUE(pixels::untouchedOutside(px, 30, r, SENTINEL));
        RECT drawn = pixels::boundingBox(px, 30, INK);
        // The fill is green, so the black box measures the outline alone and must reach all four
        // sides of the rectangle.
        EXPECT_EQ(drawn, r);
        // The centre row spans the whole width, the corners stay clear.
        EXPECT_EQ(c.at(r.left, (r.top + r.bottom) / 2), INK);
        // In the 1 x 1 case the corner is also the centre and is inked, so there is no clear
        // corner to look for.
        if (width(r) > 4) {
            EXPECT_EQ(c.at(r.left, r.top), SENTINEL);
        }
        // The canvas lets go of the brush before it is deleted.
        SelectObject(c, GetStockObject(WHITE_BRUSH));
        DeleteObject(fill);
    }
}

TEST(Drawing, ClipRegionsExcludeAndComeBack) {
    Canvas c(10, 10, SENTINEL);
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    // The result is a count: 0 means that no region is set and 1 that the region was copied into
    // the handle passed in.
    EXPECT_EQ(GetClipRgn(c, saved), 0);  // no clip region yet

    ExcludeClipRect(c, 2, 2, 8, 8);
    IntersectClipRect(c, 0, 0, 10, 5);
    HBRUSH black = CreateSolidBrush(INK);
    RECT all{0, 0, 10, 10};
    FillRect(c, &all, black);
    const auto px = c.pixels();
    // The upper five rows hold 50 pixels, and the excluded square takes 6 columns of rows 2, 3 and
    // 4 from them, 18 pixels, which leaves 32.
    EXPECT_EQ(pixels::countOf(px, INK), 10u * 5u - 6u * 3u);
    EXPECT_EQ(c.at(5, 3), SENTINEL);
    EXPECT_EQ(c.at(5, 6), SENTINEL);
    RECT box;
    // The box encloses the remaining area, so the notch does not shrink it; the return value is
    // what reveals that the region is not a plain rectangle.
    EXPECT_EQ(GetClipBox(c, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 10, 5}));
    // This rectangle lies wholly in the excluded square. The next one also covers columns 1 and 2,
    // and column 1 is still open, which is enough to be visible.
    EXPECT_FALSE(RectVisible(c, &(const RECT&)RECT{3, 3, 7, 5}));
    EXPECT_TRUE(RectVisible(c, &(const RECT&)RECT{1, 3, 7, 5}));

    // Saving and putting back a region.
    HRGN inner = CreateRectRgn(0, 0, 0, 0);
    // The copy in inner is independent of the context, so it survives the clip being removed and
    // can be selected again afterwards.
    EXPECT_EQ(GetClipRgn(c, inner), 1);
    SelectClipRgn(c, nullptr);
    EXPECT_EQ(GetClipBox(c, &box), SIMPLEREGION);
    EXPECT_EQ(box, all);
    SelectClipRgn(c, inner);
    EXPECT_EQ(GetClipBox(c, &box), COMPLEXREGION);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(saved), static_cast<HGDIOBJ>(inner), static_cast<HGDIOBJ>(black)})
        DeleteObject(o);
}

TEST(Drawing, ViewportOriginMovesDrawingAndLogicalClipBoxes) {
    Canvas c(10, 10, SENTINEL);
    SetViewportOrgEx(c, 4, 3, nullptr);
    IntersectClipRect(c, 0, 0, 2, 2);  // logical: device {4, 3, 6, 5}
    RECT box;
    GetClipBox(c, &box);
    EXPECT_EQ(box, (RECT{0, 0, 2, 2}));
    HBRUSH black = CreateSolidBrush(INK);
    // With the origin at (4, 3) this is the whole canvas in device pixels, {0, 0, 10, 10}, so the
    // clip alone decides what gets painted.
    RECT r{-4, -3, 6, 7};
    FillRect(c, &r, black);
    EXPECT_EQ(pixels::boundingBox(c.pixels(), 10, INK), (RECT{4, 3, 6, 5}));
    DeleteObject(black);
}

TEST(Drawing, PatternBrushesAreAnchoredAtTheBrushOrigin) {
    // A 2 x 2 checker: pixel (x, y) is black where (x - ox + y - oy) is even.
    const BYTE bits[] = {0b01000000, 0, 0b10000000, 0};
    // Each one-bit row takes two bytes, with the leftmost pixel in the highest bit; a clear bit
    // shows black and a set bit white.
    HBITMAP checker = CreateBitmap(2, 2, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(checker);
    // The shift (1, 0) swaps the colours. (3, 2) is larger than the tile and moves it by 5 in
    // total, an odd number, so it must look the same as (1, 0).
    for (POINT origin : {POINT{0, 0}, POINT{1, 0}, POINT{3, 2}}) {
        Canvas c(4, 2, SENTINEL);
        SelectObject(c, brush);
        SetBrushOrgEx(c, origin.x, origin.y, nullptr);
        SetViewportOrgEx(c, 1, 0, nullptr);  // the origin is in device pixels, not moved by this
        // Logical x = -1 is device x = 0 under this viewport, so the four columns fill the canvas
        // exactly.
        PatBlt(c, -1, 0, 4, 2, PATCOPY);
        for (LONG y = 0; y < 2; ++y)
            for (LONG x = 0; x < 4; ++x)
                EXPECT_EQ(c.at(x, y), ((x - origin.x + y - origin.y) % 2 == 0) ? INK : RGB(255, 255, 255))
                    << x << "," << y << " origin " << origin.x;
        SelectObject(c, GetStockObject(WHITE_BRUSH));
    }
    DeleteObject(brush);
    DeleteObject(checker);
}

TEST(Drawing, TransparentImageLeavesTheKeyColourOut) {
    Canvas source(3, 1, RGB(255, 255, 255));
    SetPixel(source, 1, 0, RGB(9, 9, 9));
    Canvas target(3, 1, SENTINEL);
    // The two outer source pixels match the key and leave the target as it was; the middle one is
    // copied.
    TransparentImage(target, 0, 0, 3, 1, source, 0, 0, 3, 1, RGB(255, 255, 255));
    EXPECT_EQ(target.at(0, 0), SENTINEL);
    EXPECT_EQ(target.at(1, 0), RGB(9, 9, 9));
    EXPECT_EQ(target.at(2, 0), SENTINEL);
}

TEST(Drawing, InvertRectFlipsEveryColourBit) {
    Canvas c(2, 1, RGB(0x12, 0x34, 0x56));
    RECT r{1, 0, 2, 1};
    InvertRect(c, &r);
    EXPECT_EQ(c.at(0, 0), RGB(0x12, 0x34, 0x56));
    // Each component becomes 0xFF minus itself: 0x12 turns into 0xED, 0x34 into 0xCB and 0x56 into
    // 0xA9.
    EXPECT_EQ(c.at(1, 0), RGB(0xED, 0xCB, 0xA9));
}

TEST(Drawing, NewMemoryContextDrawsNowhereAndBitmapsStartBlack) {
    HDC dc = CreateCompatibleDC(nullptr);
    RECT r{0, 0, 10, 10};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Until a bitmap is selected there is no pixel at (0, 0) to read, and the fill before it must
    // do no harm.
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 3);
    SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 0));
    EXPECT_FALSE(DeleteObject(bitmap));  // still selected
    BITMAP info;
    ASSERT_TRUE(GetObjectW(bitmap, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmBitsPixel, 32);
    DeleteDC(dc);
    // Deleting the context releases the bitmap, so the same call that was refused above now
    // succeeds.
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(Drawing, SectionsHoldBottomUpRowsOfBlueGreenRed) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 2;
    // A positive height asks for bottom-up rows; the byte checks below rely on it.
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(section && bits);
    Canvas source(2, 2, RGB(1, 2, 3));
    SetPixel(source, 0, 0, RGB(0x10, 0x20, 0x30));
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, section);
    BitBlt(dc, 0, 0, 2, 2, source, 0, 0, SRCCOPY);
    const auto* b = static_cast<const BYTE*>(bits);
    // Rows are 8 bytes (6 padded to 4); the top row comes last.
    EXPECT_EQ(b[8 + 0], 0x30);
    EXPECT_EQ(b[8 + 1], 0x20);
    EXPECT_EQ(b[8 + 2], 0x10);
    // The bottom row comes first in memory and still has the source's fill, RGB(1, 2, 3), stored
    // as blue 3, green 2, red 1.
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[2], 1);
    DeleteDC(dc);
    DeleteObject(section);
}

TEST(Drawing, TheScreenContextDrawsOntoTheFramebuffer) {
    // The framebuffer is shared by the process, so anything drawn earlier has to be wiped first.
    platform::Framebuffer::instance().fill(SENTINEL);
    HDC screen = GetDC(nullptr);
    RECT r{300, 230, 400, 300};  // partly off the screen
    FillRect(screen, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(nullptr, screen);
    const auto px = platform::screenSnapshot();
    // The screen is 320 x 240, so of the 100 x 70 rectangle only its upper left 20 x 10 pixels
    // remain.
    EXPECT_EQ(pixels::boundingBox(px, platform::SCREEN_WIDTH, INK), (RECT{300, 230, 320, 240}));
}
