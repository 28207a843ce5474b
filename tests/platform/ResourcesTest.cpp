// The program's own bitmaps, patterns and icons.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Gdi.h"
#include "platform/Png.h"
#include "platform/Resources.h"
#include "support/Pixels.h"

using namespace platform::gdi;

namespace {

// Rows of a one-bit bitmap as bytes, bit 7 the leftmost pixel, 1 for black.
std::vector<int> blackBits(HBITMAP bitmap) {
    std::vector<int> rows;
    for (LONG y = 0; y < bitmap->surface.height; ++y) {
        int v = 0;
        // Each pixel shifts the row left by one, so the first ends up highest; only a width of 8
        // puts it at bit 7.
        for (LONG x = 0; x < bitmap->surface.width; ++x) v = (v << 1) | (bitmap->surface.at(x, y) == 0 ? 1 : 0);
        rows.push_back(v);
    }
    return rows;
}

}  // namespace

TEST(Resources, PatternsAndStripesAreTheDefinedBits) {
    struct Case {
        int id;
        std::vector<int> rows;
    } cases[] = {
        {111, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {112, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
        {115, {0xEE, 0xBB, 0x55, 0xAA, 0x11, 0x44, 0x01, 0x10}},
        {116, {0x10, 0x01, 0x44, 0x11, 0xAA, 0x55, 0xBB, 0xEE}},
    };
    for (const Case& c : cases) {
        HBITMAP bitmap = LoadBitmapW(platform::applicationInstance(), c.id);
        ASSERT_TRUE(bitmap) << c.id;
        BITMAP info;
        GetObjectW(bitmap, sizeof info, &info);
        // Checked apart from the rows, because blackBits only asks whether a pixel is 0 and would
        // not notice a deeper bitmap.
        EXPECT_EQ(info.bmBitsPixel, 1) << c.id;
        EXPECT_EQ(blackBits(bitmap), c.rows) << c.id;
        DeleteObject(bitmap);
    }
}

TEST(Resources, IconsHaveTheirSizesAndAreOneBit) {
    struct Case {
        int id;
        LONG width, height;
    } cases[] = {{102, 14, 20}, {113, 14, 20}, {104, 14, 20}, {114, 14, 20}, {103, 14, 20}, {105, 17, 11},
                 {106, 17, 11}, {128, 17, 11}, {122, 6, 26},  {123, 6, 26},  {117, 11, 17}, {107, 11, 17},
                 {109, 11, 11}, {129, 5, 5}};
    for (const Case& c : cases) {
        // The same 14 x 20 is asked for with each id, yet the table expects the icon's own size,
        // such as 17 x 11 for 105: the request must not scale it.
        auto icon = static_cast<HICON>(LoadImageW(platform::applicationInstance(), c.id, IMAGE_ICON, 14, 20, 0));
        ASSERT_TRUE(icon) << c.id;
        ICONINFO info;
        ASSERT_TRUE(GetIconInfo(icon, &info));
        // Without a colour bitmap, the mask bitmap holds the AND mask with the XOR image below it.
        // That is why its height is doubled, 40 rows for an icon of 20.
        EXPECT_EQ(info.hbmColor, nullptr) << c.id;
        BITMAP mask;
        GetObjectW(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(mask.bmWidth, c.width) << c.id;
        EXPECT_EQ(mask.bmHeight, 2 * c.height) << c.id;
        EXPECT_EQ(mask.bmBitsPixel, 1) << c.id;
        // The mask from GetIconInfo belongs to the caller and is deleted separately from the icon.
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    // The battery fills up through the charging order.
    std::size_t previous = 0;
    for (int id : {102, 113, 104, 114, 103}) {
        auto icon = static_cast<HICON>(LoadImageW(platform::applicationInstance(), id, IMAGE_ICON, 0, 0, 0));
        pixels::Canvas c(14, 20, RGB(255, 255, 255));
        // Zero width and height ask for the icon's own size, which fills the 14 x 20 canvas.
        DrawIconEx(c, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        const std::size_t ink = pixels::countOf(c.pixels(), RGB(0, 0, 0));
        // Strictly more black than the step before. As previous starts at 0, the first icon must
        // draw something too.
        EXPECT_GT(ink, previous) << id;
        previous = ink;
        DestroyIcon(icon);
    }
}

TEST(Resources, StartupPictureFillsTheScreenAndUnknownIdsGiveNothing) {
    HBITMAP picture = LoadBitmapW(platform::applicationInstance(), 101);
    ASSERT_TRUE(picture);
    BITMAP info;
    GetObjectW(picture, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 320);
    EXPECT_EQ(info.bmHeight, 240);
    EXPECT_EQ(info.bmBitsPixel, 32);
    DeleteObject(picture);
    // An unknown id, a bitmap's id asked for as an icon, and a null module each give null.
    EXPECT_EQ(LoadBitmapW(platform::applicationInstance(), 4242), nullptr);
    EXPECT_EQ(LoadImageW(platform::applicationInstance(), 111, IMAGE_ICON, 0, 0, 0), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, 111), nullptr);
}

TEST(Png, WritesAndReadsBackEveryPixel) {
    std::vector<COLORREF> px(7 * 3);
    // With i from 0 to 20 the channels stay within a byte (red up to 220, blue up to 60) and no
    // two pixels are alike, so swapped channels or misplaced pixels show.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = RGB(i * 11, 255 - i, i * 3);
    // The process id keeps test programs that run at the same time off each other's file.
    const auto file = std::filesystem::path(::testing::TempDir()) / ("png-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(platform::writePng(file, px, 7, 3));
    auto back = platform::readPng(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 7);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->pixels, px);
    std::filesystem::remove(file);
    std::string error;
    // With the file gone, the read must fail and also give a reason.
    EXPECT_FALSE(platform::readPng(file, &error));
    EXPECT_FALSE(error.empty());
}
