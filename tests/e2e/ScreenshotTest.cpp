/*
 * Runs the real program with a screenshot path, stops it with SIGTERM and decodes the PNG it left;
 * a second run gives a path that cannot be written.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "platform/Png.h"
#include "support/LpmProcess.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;

TEST(Screenshot, TheScreenIsWrittenAsAPictureWhenTheProgramEnds) {
    TempFolder data;
    const auto picture = data.path() / "screen.png";
    {
        LpmProcess lpm(data.path(), {"--screenshot", picture.string()});
        ASSERT_TRUE(lpm.waitFor("Thread 'UI' (0x")) << lpm.output();
        // Checked while the program still runs, so the file read below can only come from its
        // shutdown.
        EXPECT_FALSE(std::filesystem::exists(picture));
        EXPECT_EQ(lpm.stop(SIGTERM), 0) << lpm.output();
    }
    std::string error;
    const auto screen = platform::readPng(picture, &error);
    ASSERT_TRUE(screen) << error;
    EXPECT_EQ(screen->width, 320);
    EXPECT_EQ(screen->height, 240);

    // The parent folder does not exist, so the write fails at the end: start-up still succeeds,
    // and the exit status turns from 0 to 1.
    LpmProcess unwritable(data.path(), {"--screenshot", (data.path() / "no-such-folder" / "x.png").string()});
    ASSERT_TRUE(unwritable.waitFor("Thread 'UI' (0x")) << unwritable.output();
    EXPECT_EQ(unwritable.stop(SIGTERM), 1);
    EXPECT_NE(unwritable.output().find("cannot write the screenshot"), std::string::npos);
}
