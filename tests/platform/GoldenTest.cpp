// One picture of the drawing primitives, compared with its golden PNG
// (tests/golden/primitives.png; scripts/update-goldens rewrites it). No
// text here: glyphs belong to the font files, not to this code.

#include <gtest/gtest.h>

#include "platform/Framebuffer.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/Windowing.h"
#include "support/Pixels.h"

using namespace platform::gdi;

namespace {

// Draws with a temporary pen and restores the old one before deleting it. The callback is a plain
// function pointer, so the lambdas passed in cannot capture anything and get the context as their
// argument.
void withPen(HDC dc, int style, int width, COLORREF colour, void (*draw)(HDC)) {
    HPEN pen = CreatePen(style, width, colour);
    HGDIOBJ previous = SelectObject(dc, pen);
    draw(dc);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

}  // namespace

TEST(Golden, Primitives) {
    // Covers the whole screen, since the whole screen is compared and leftovers from other tests
    // would count as differences.
    platform::Framebuffer::instance().fill(RGB(250, 250, 245));
    HDC dc = GetDC(nullptr);
    const HINSTANCE app = platform::applicationInstance();

    // Display-test stripes at shifted brush origins, and the two fade patterns.
    for (int i = 0; i < 4; ++i) {
        HBITMAP stripes = LoadBitmapW(app, i < 2 ? 111 : 112);
        HBRUSH brush = CreatePatternBrush(stripes);
        HGDIOBJ previous = SelectObject(dc, brush);
        // Even rounds shift the pattern by (2, 0) and odd ones by (0, 3), so each of the two
        // bitmaps is shown at both origins.
        SetBrushOrgEx(dc, i % 2 ? 0 : 2, i % 2 ? 3 : 0, nullptr);
        PatBlt(dc, 10 + 40 * i, 10, 32, 32, PATCOPY);
        SelectObject(dc, previous);
        DeleteObject(brush);
        DeleteObject(stripes);
    }
    SetBrushOrgEx(dc, 0, 0, nullptr);
    for (int i = 0; i < 2; ++i) {
        HBITMAP fade = LoadBitmapW(app, 115 + i);
        HBRUSH brush = CreatePatternBrush(fade);
        HGDIOBJ previous = SelectObject(dc, brush);
        // Anchors the pattern at the strip's own corner, so the fade starts with its first column
        // and row there.
        SetBrushOrgEx(dc, 170, 10 + 16 * i, nullptr);
        PatBlt(dc, 170, 10 + 16 * i, 64, 8, ROP_DPA);
        SelectObject(dc, previous);
        DeleteObject(brush);
        DeleteObject(fade);
    }

    // Every icon, tinted through its mask.
    int x = 10;
    for (int id : {102, 113, 104, 114, 103, 105, 106, 117, 107, 109, 129, 122, 123, 128}) {
        auto icon = static_cast<HICON>(LoadImageW(app, id, IMAGE_ICON, 0, 0, 0));
        ICONINFO info;
        GetIconInfo(icon, &info);
        const LONG w = info.hbmMask->surface.width;
        // An icon's mask bitmap stacks two pictures of equal size, so the icon itself is half as
        // high as the bitmap.
        const LONG h = info.hbmMask->surface.height / 2;
        HDC image = CreateCompatibleDC(dc);
        SelectObject(image, info.hbmMask);
        HBRUSH tint = CreateSolidBrush(RGB(0, 90, 200));
        HGDIOBJ previous = SelectObject(dc, tint);
        // The source starts at row h, the lower picture, while the upper one serves as the mask.
        // The code holds two operations, and the mask picks one for each pixel: 0xE2 where its bit
        // is set and 0xB8 where it is clear.
        MaskBlt(dc, x, 56, w, h, image, 0, h, info.hbmMask, 0, 0, 0xB8E20000);
        SelectObject(dc, previous);
        DeleteObject(tint);
        // The context goes before the mask, which is still selected in it. GetIconInfo made that
        // bitmap for the caller, so it has to be deleted here.
        DeleteDC(image);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
        x += w + 4;
    }

    // Shapes: frames of three pen widths, circles, a dashed grid, a needle.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    withPen(dc, PS_SOLID, 1, RGB(0, 0, 0), [](HDC d) { Rectangle(d, 10, 90, 60, 130); });
    withPen(dc, PS_SOLID, 3, RGB(160, 0, 0), [](HDC d) { Rectangle(d, 70, 90, 120, 130); });
    HBRUSH disc = CreateSolidBrush(RGB(255, 200, 0));
    SelectObject(dc, disc);
    withPen(dc, PS_SOLID, 2, RGB(0, 100, 0), [](HDC d) { Ellipse(d, 130, 90, 190, 150); });
    // With no pen, this small disc is drawn from its fill alone, without an outline.
    SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, 200, 100, 211, 111);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(disc);
    // This colour is what an opaque background mode puts into the gaps of the dashed lines.
    SetBkColor(dc, RGB(220, 220, 255));
    withPen(dc, PS_DASH, 1, RGB(0, 0, 160), [](HDC d) {
        // Five lines, at y = 160, 174, 188, 202 and 216.
        for (int y = 160; y < 230; y += 14) {
            MoveToEx(d, 10, y, nullptr);
            LineTo(d, 150, y);
        }
    });
    withPen(dc, PS_SOLID, 2, RGB(200, 0, 0), [](HDC d) {
        MoveToEx(d, 240, 230, nullptr);
        LineTo(d, 300, 160);
    });

    // A caption picture painted through the brush operation, with an inverted block.
    HDC caption = CreateCompatibleDC(dc);
    HBITMAP captionBitmap = CreateCompatibleBitmap(dc, 40, 16);
    SelectObject(caption, captionBitmap);
    RECT all{0, 0, 40, 16};
    FillRect(caption, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(caption, GetStockObject(BLACK_BRUSH));
    Rectangle(caption, 4, 4, 36, 12);
    RECT block{20, 0, 40, 16};
    // Flips the right half of the picture, so both black on white and white on black go through
    // the operation below.
    InvertRect(caption, &block);
    HBRUSH fore = CreateSolidBrush(RGB(120, 0, 120));
    SelectObject(dc, fore);
    // Black pixels of the picture take the brush colour and white ones leave the screen as it was.
    BitBlt(dc, 170, 180, 40, 16, caption, 0, 0, ROP_PSDPXAX);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(fore);
    // As long as the context exists the bitmap is selected in it, so the context is deleted first.
    DeleteDC(caption);
    DeleteObject(captionBitmap);
    ReleaseDC(nullptr, dc);

    // An empty string means that the pictures match; otherwise the text says what differs and
    // becomes the failure message.
    const std::string difference =
        pixels::compareWithGolden("primitives", platform::screenSnapshot(), platform::SCREEN_WIDTH, platform::SCREEN_HEIGHT);
    EXPECT_TRUE(difference.empty()) << difference;
}
