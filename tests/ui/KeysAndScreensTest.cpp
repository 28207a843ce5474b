// The key table of the keypad and the table of screen names.

#include <gtest/gtest.h>

#include "platform/Debug.h"
#include "platform/GdiTypes.h"
#include "ui/Keys.h"
#include "ui/Screen.h"

TEST(Keys, EveryKeypadKeyHasItsIdAndOtherKeysNone) {
    using namespace platform::gdi;
    const struct {
        UINT virtualKey;
        std::uint32_t id;
    } cases[] = {
        {VK_F5, 0}, {VK_F8, 1},   {VK_F9, 2},   {VK_F10, 3},   {VK_UP, 4},
        {VK_DOWN, 5}, {VK_LEFT, 6}, {VK_RIGHT, 7}, {VK_RETURN, 8}, {VK_F4, 9},
    };
    for (const auto& c : cases) {
        // 99 is the id of no key, so a call that reports success without setting id would show.
        std::uint32_t id = 99;
        EXPECT_TRUE(translateKey(c.virtualKey, id)) << c.virtualKey;
        EXPECT_EQ(id, c.id);
    }
    for (UINT other : {VK_F1, VK_F6, VK_ESCAPE, VK_SPACE, 0u, 0x41u}) {
        std::uint32_t id = 99;
        EXPECT_FALSE(translateKey(other, id)) << other;
        // A refused key has to leave the caller's id as it was.
        EXPECT_EQ(id, 99u);
    }
}

TEST(Screens, NamesAndLookUp) {
    EXPECT_EQ(Ui::screenName(0), L"Default");
    EXPECT_EQ(Ui::screenName(1), L"Initializing");
    EXPECT_EQ(Ui::screenName(25), L"VTSetup");
    EXPECT_EQ(Ui::screenName(52), L"LogPulseChart");
    // The way there and back also proves that no two screens share a name.
    for (Ui::Screen s = 0; s < Ui::screenCount; ++s) EXPECT_EQ(Ui::screenFromName(Ui::screenName(s)), s);

    // Started after the loop, so it records the two look-ups below alone.
    platform::DebugCapture debug;
    EXPECT_EQ(Ui::screenFromName(L"LCD"), 19u);
    EXPECT_TRUE(debug.text().empty());
    // An unknown name gives 0, the same as "Default"; the debug line is what tells the two apart.
    EXPECT_EQ(Ui::screenFromName(L"lcd"), 0u);
    EXPECT_EQ(debug.lines(), std::vector<std::wstring>{L"Unknown screen: lcd"});
}
