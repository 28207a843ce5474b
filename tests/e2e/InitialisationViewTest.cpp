// The real program shows its start-up picture and then the views of the
// project's gui.json.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "platform/Png.h"
#include "support/LpmProcess.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;
using namespace std::chrono_literals;

TEST(InitialisationView, FollowsTheStartupPictureOnTheScreen) {
    TempFolder data;
    const auto picture = data.path() / "screen.png";
    // The views have white backgrounds and the start-up picture is dark: once
    // a view (the initialisation view, then the reading screen) has painted
    // over the picture, most of the screen is white.
    auto whiteScreen = [](const platform::Surface& screen) {
        const auto white = std::count_if(screen.pixels.begin(), screen.pixels.end(),
                                         [](platform::COLORREF c) { return (c & 0xFFFFFF) == 0xFFFFFF; });
        return white * 4 >= static_cast<std::ptrdiff_t>(screen.pixels.size()) * 3;
    };
    bool shown = false;
    std::string output;
    // A slow machine gets more time on the next try.
    for (auto wait : {1s, 3s, 8s}) {
        LpmProcess lpm(data.path(), {"--screenshot", picture.string()});
        ASSERT_TRUE(lpm.waitFor("Thread 'PC' (0x")) << lpm.output();
        std::this_thread::sleep_for(wait);
        EXPECT_EQ(lpm.stop(SIGTERM), 0) << lpm.output();
        output = lpm.output();
        EXPECT_EQ(output.find("EXCEPTION"), std::string::npos) << output;
        EXPECT_EQ(output.find("ScriptError"), std::string::npos) << output;
        std::string error;
        const auto screen = platform::readPng(picture, &error);
        ASSERT_TRUE(screen) << error;
        ASSERT_EQ(screen->width, 320);
        ASSERT_EQ(screen->height, 240);
        if ((shown = whiteScreen(*screen))) break;
    }
    EXPECT_TRUE(shown) << output;
}
