// The exception banner of a failed thread, drawn on the screen.

#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <thread>

#include "cegui/ExceptionBanner.h"
#include "core/ExceptionBanner.h"
#include "core/Failure.h"
#include "core/ThreadGuard.h"
#include "platform/Framebuffer.h"
#include "platform/Gdi.h"
#include "support/Pixels.h"

using namespace platform::gdi;

namespace {

constexpr COLORREF SENTINEL = RGB(0, 0, 90);
constexpr COLORREF WHITE = RGB(255, 255, 255);

LONG widthOf(HDC dc, const wchar_t* text) {
    SIZE s;
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &s);
    return s.cx;
}

}  // namespace

TEST(ExceptionBanner, AFailedThreadShowsItsLineAtTheTopLeft) {
    cegui::installExceptionBanner();
    platform::Framebuffer::instance().fill(SENTINEL);
    {
        platform::Thread failing = core::startThread(L"UI", [] { CHECK_CONDITION(1 + 1 == 3); });
        std::vector<COLORREF> px;
        for (int i = 0; i < 1000; ++i) {
            px = platform::screenSnapshot();
            if (px[0] == WHITE) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The first snapshot may catch the first draw half done; the banner is
        // redrawn every 10 ms with the same pixels, so a later one is whole.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        px = platform::screenSnapshot();
        // Bold 13-pixel Arial, black on white, at (0, 0): " EXCEPTION 80000003 at <8 hex digits> in 'UI' ".
        HDC dc = CreateCompatibleDC(nullptr);
        LOGFONTW lf;
        lf.lfHeight = -13;
        lf.lfWeight = FW_BOLD;
        std::wcscpy(lf.lfFaceName, L"Arial");
        HFONT font = CreateFontIndirectW(&lf);
        SelectObject(dc, font);
        const LONG fixed = widthOf(dc, L" EXCEPTION 80000003 at ") + widthOf(dc, L" in 'UI' ");
        LONG narrowest = 1000, widest = 0;
        for (const wchar_t* digit : {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"A", L"B", L"C",
                                     L"D", L"E", L"F"}) {
            narrowest = std::min(narrowest, widthOf(dc, digit));
            widest = std::max(widest, widthOf(dc, digit));
        }
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        DeleteDC(dc);

        const RECT banner = pixels::boundingBox(px, platform::SCREEN_WIDTH, WHITE);
        EXPECT_EQ(banner.left, 0);
        EXPECT_EQ(banner.top, 0);
        EXPECT_EQ(banner.bottom, 15);
        EXPECT_GE(banner.right, fixed + 8 * narrowest);
        EXPECT_LE(banner.right, fixed + 8 * widest);
        EXPECT_TRUE(contains(banner, pixels::boundingBox(px, platform::SCREEN_WIDTH, RGB(0, 0, 0))));
        EXPECT_GT(pixels::countOf(px, RGB(0, 0, 0)), 100u);
        EXPECT_TRUE(pixels::untouchedOutside(px, platform::SCREEN_WIDTH, banner, SENTINEL));
    }  // joining releases the halted thread from its banner
    core::setBannerPainter(nullptr);
}
