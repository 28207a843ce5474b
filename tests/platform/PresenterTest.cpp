// The presenter's keyboard and backlight, and its window's life.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Presenter.h"

using namespace platform::gdi;
using platform::Presenter;

TEST(Presenter, KeyboardKeysAreTheKeypadsKeys) {
    // Both Enter keys share VK_RETURN and so bit 8, which makes eleven keyboard keys for the ten
    // bits 0 to 9.
    struct Case {
        std::int32_t key;
        UINT vk;
        std::uint32_t bit;
    } cases[] = {{SDLK_F1, VK_F5, 0},     {SDLK_F2, VK_F8, 1},     {SDLK_F3, VK_F9, 2},    {SDLK_F4, VK_F10, 3},
                 {SDLK_UP, VK_UP, 4},     {SDLK_DOWN, VK_DOWN, 5}, {SDLK_LEFT, VK_LEFT, 6}, {SDLK_RIGHT, VK_RIGHT, 7},
                 {SDLK_RETURN, VK_RETURN, 8}, {SDLK_KP_ENTER, VK_RETURN, 8}, {SDLK_ESCAPE, VK_F4, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(Presenter::keypadKey(c.key), c.vk) << c.key;
        EXPECT_EQ(Presenter::keypadBit(c.vk), c.bit) << c.key;
    }
    // A key without a counterpart gives 0. F5 is one of these, although VK_F5 is what F1 yields.
    EXPECT_EQ(Presenter::keypadKey(SDLK_a), 0u);
    EXPECT_EQ(Presenter::keypadKey(SDLK_F5), 0u);
}

TEST(Presenter, BacklightLevelsDimTheWindow) {
    // The expected values fit 50 + level * 50 / 240 in whole numbers: 60 gives 50 + 12 = 62.
    // Levels above 240 stay at 100.
    EXPECT_EQ(Presenter::brightnessPercent(240), 100);
    EXPECT_EQ(Presenter::brightnessPercent(120), 75);
    EXPECT_EQ(Presenter::brightnessPercent(60), 62);
    EXPECT_EQ(Presenter::brightnessPercent(100000), 100);
}

TEST(Presenter, AWindowComesAndGoesWithItsOwner) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "SDL's own allocations and threads are not ours to check";
#endif
    // SDL's off-screen driver: the whole path without a display.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    {
        Presenter presenter({false, 2, [] { return 120u; }});
        // Keeps the presenter alive for a while, so that its destruction does not follow at once
        // on its construction.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    {
        Presenter headless({true, 2, nullptr});
    }
    ::unsetenv("SDL_VIDEODRIVER");
}
