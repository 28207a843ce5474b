// The drawing wrapper: scopes, off-screen contexts, icons, font fitting,
// window classes and the report of a failed call.

#include <gtest/gtest.h>

#include <cwchar>

#include "cegui/ClipRect.h"
#include "cegui/DcOrigin.h"
#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/FitFont.h"
#include "cegui/Font.h"
#include "cegui/Icon.h"
#include "cegui/Instance.h"
#include "cegui/MemoryDc.h"
#include "cegui/ScreenDc.h"
#include "cegui/SelectedObject.h"
#include "cegui/WindowClass.h"
#include "platform/Debug.h"
#include "platform/FontEngine.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/Trap.h"
#include "platform/Windowing.h"
#include "support/Pixels.h"

using namespace platform::gdi;
using pixels::Canvas;

namespace {
constexpr COLORREF SENTINEL = 0x00FF00FF;

LOGFONTW arial(LONG height) {
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_BOLD;
    std::wcscpy(lf.lfFaceName, L"Arial");
    return lf;
}

LRESULT quietProcedure(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }
}  // namespace

TEST(Cegui, OffScreenBitmapsHaveAnEvenWidth) {
    cegui::ScreenDc screen;
    for (auto [asked, made] : {std::pair{7, 8}, std::pair{8, 8}, std::pair{1, 2}}) {
        cegui::MemoryDc memory(screen, asked, 5);
        EXPECT_EQ(cegui::bitmapSize(static_cast<HBITMAP>(memory.object())), (SIZE{made, 5})) << asked;
    }
    // A second bitmap replaces (and deletes) the first.
    cegui::MemoryDc memory(screen, 3, 3);
    memory.createBitmap(screen, 9, 1);
    EXPECT_EQ(cegui::bitmapSize(static_cast<HBITMAP>(memory.object())), (SIZE{10, 1}));
}

TEST(Cegui, AWindowClassIsRegisteredOncePerProcedureAndStyle) {
    platform::DebugCapture capture;
    const std::wstring first = cegui::registerWindowClass(quietProcedure, 0);
    EXPECT_EQ(cegui::registerWindowClass(quietProcedure, 0), first);
    EXPECT_NE(cegui::registerWindowClass(quietProcedure, 8), first);
    EXPECT_EQ(first.rfind(L"cegui:", 0), 0u);
    EXPECT_FALSE(capture.contains(L"FAILED"));
}

TEST(Cegui, IconsMeasureTheirImage) {
    // A 14 x 40 mask-only icon: the AND and XOR halves, 20 rows each.
    HBITMAP mask = CreateBitmap(14, 40, 1, 1, nullptr);
    ICONINFO info;
    info.hbmMask = mask;
    HICON mono = CreateIconIndirect(&info);
    EXPECT_EQ(cegui::iconSize(mono), (SIZE{14, 20}));
    const cegui::IconInfo measured = cegui::iconInfo(mono);
    EXPECT_EQ(measured.width, 14);
    EXPECT_EQ(measured.height, 20);
    EXPECT_TRUE(measured.monochrome);

    HBITMAP colourMask = CreateBitmap(5, 4, 1, 1, nullptr);
    HBITMAP colour = CreateBitmap(5, 4, 1, 32, nullptr);
    info.hbmMask = colourMask;
    info.hbmColor = colour;
    HICON coloured = CreateIconIndirect(&info);
    EXPECT_EQ(cegui::iconSize(coloured), (SIZE{5, 4}));
    EXPECT_FALSE(cegui::iconInfo(coloured).monochrome);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(mask), static_cast<HGDIOBJ>(colourMask), static_cast<HGDIOBJ>(colour)})
        DeleteObject(o);
    DestroyIcon(mono);
    DestroyIcon(coloured);
}

TEST(Cegui, OneBitIconsAreDrawnInTheGivenColour) {
    // Icon pixels: '#' ink, '.' transparent, 'o' white (kept, not tinted).
    const BYTE maskAndXor[] = {0b01100000, 0, 0b00010000, 0};  // AND row 0 1 1 0, then XOR row 0 0 0 1
    HBITMAP mask = CreateBitmap(4, 2, 1, 1, maskAndXor);  // pixel 0 ink, 1 and 2 clear, 3 white
    ICONINFO info;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    Canvas c(6, 1, SENTINEL);
    cegui::drawIcon(c, 1, 0, icon, RGB(0, 128, 255));
    EXPECT_EQ(c.at(0, 0), SENTINEL);
    EXPECT_EQ(c.at(1, 0), RGB(0, 128, 255));
    EXPECT_EQ(c.at(2, 0), SENTINEL);
    EXPECT_EQ(c.at(3, 0), SENTINEL);
    EXPECT_EQ(c.at(4, 0), SENTINEL);  // where mask and image differ the screen stays
    DestroyIcon(icon);
    DeleteObject(mask);

    // A colour icon is drawn as it is: (screen AND mask) XOR image.
    const BYTE andBits[] = {0b10000000, 0};
    HBITMAP andMask = CreateBitmap(2, 1, 1, 1, andBits);
    const COLORREF image[] = {RGB(0, 0, 0), RGB(10, 200, 30)};
    HBITMAP colour = CreateBitmap(2, 1, 1, 32, image);
    info.hbmMask = andMask;
    info.hbmColor = colour;
    HICON coloured = CreateIconIndirect(&info);
    Canvas d(2, 1, SENTINEL);
    cegui::drawIcon(d, 0, 0, coloured, RGB(1, 1, 1));
    EXPECT_EQ(d.at(0, 0), SENTINEL);
    EXPECT_EQ(d.at(1, 0), RGB(10, 200, 30));
    DestroyIcon(coloured);
    DeleteObject(andMask);
    DeleteObject(colour);

    // Icons of the program by id.
    cegui::setInstance(platform::applicationInstance());
    cegui::Icon arrow(105);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(cegui::iconSize(arrow.handle()), (SIZE{17, 11}));
    EXPECT_FALSE(cegui::Icon(9999));
}

TEST(Cegui, FitFontHeightScalesDownAndStopsAtOnePixel) {
    platform::BoxFontScope box;  // advance ceil(0.55 em): 7 at em 12, 4 at em 6
    Canvas c(1, 1);
    const std::wstring text = L"abcd";  // 28 wide at -12
    EXPECT_EQ(cegui::fitFontHeight(c, arial(-12), text, 100), -12);  // fits: unchanged
    EXPECT_EQ(cegui::fitFontHeight(c, arial(-12), text, 16), -6);    // about twice too wide: halved, 16 wide
    EXPECT_EQ(cegui::fitFontHeight(c, arial(-12), text, 14), -5);    // halved is 16: once more
    EXPECT_EQ(cegui::fitFontHeight(c, arial(-12), text, 0), -12);    // no width: nothing done
    EXPECT_EQ(cegui::fitFontHeight(c, arial(-12), text, -5), -12);
    EXPECT_EQ(cegui::fitFontHeight(c, arial(-12), text, 1), -1);     // never fits: one pixel
    EXPECT_EQ(cegui::fitFontHeight(c, arial(12), text, 1), 1);       // cell heights keep their sign
    // The context keeps the font it had.
    TEXTMETRICW tm;
    GetTextMetricsW(c, &tm);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
}

TEST(Cegui, ScopesRestoreWhatTheyChangedInReverseOrder) {
    Canvas c(10, 10, SENTINEL);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    {
        cegui::ClipRect clip(c, RECT{2, 2, 8, 8});
        {
            cegui::ClipRect inner(c, RECT{4, 4, 6, 6}, true);
            cegui::DcOrigin origin(c, 1, 1, false);
            origin.moveTo(2, 0, false);
            EXPECT_EQ(cegui::viewportOrigin(c), (POINT{3, 1}));
            cegui::SelectedObject brush(c, CreateSolidBrush(RGB(0, 0, 0)), false);
            cegui::BkColor bk(c, RGB(1, 2, 3));
            RECT box;
            EXPECT_EQ(GetClipBox(c, &box), COMPLEXREGION);
        }
        EXPECT_EQ(cegui::viewportOrigin(c), (POINT{0, 0}));
        EXPECT_EQ(GetBkColor(c), RGB(255, 255, 255));
        RECT box;
        EXPECT_EQ(GetClipBox(c, &box), SIMPLEREGION);
        EXPECT_EQ(box, (RECT{2, 2, 8, 8}));
    }
    // A context that had no clip region has none again.
    EXPECT_EQ(GetClipRgn(c, region), 0);
    DeleteObject(region);
}

TEST(Cegui, FillSolidRectKeepsTheBackgroundColour) {
    Canvas c(4, 4, SENTINEL);
    SetBkColor(c, RGB(9, 9, 9));
    cegui::fillSolidRect(c, RECT{1, 1, 3, 3}, RGB(200, 100, 0));
    EXPECT_EQ(pixels::boundingBox(c.pixels(), 4, RGB(200, 100, 0)), (RECT{1, 1, 3, 3}));
    EXPECT_EQ(GetBkColor(c), RGB(9, 9, 9));
}

TEST(Cegui, AFailedCallIsReportedWithItsTextAndHaltsTheThread) {
    platform::DebugCapture capture;
    EXPECT_THROW(cegui::bitBlt(nullptr, RECT{0, 0, 1, 1}, nullptr, POINT{}, SRCCOPY), platform::ThreadHalt);
    EXPECT_TRUE(capture.contains(
        L"FAILED: 'BitBlt(destination, destinationLocation.left, destinationLocation.top, width(destinationLocation), "
        L"height(destinationLocation), source, sourceTopLeft.x, sourceTopLeft.y, rop)' == 0 with GetLastError() == 6 in '"))
        << capture.text();
    EXPECT_TRUE(capture.contains(L"in 'Drawing' at line ")) << capture.text();
    // An empty text measures without a failure.
    Canvas c(1, 1);
    EXPECT_EQ(cegui::textExtent(c, L"").cx, 0);
}
