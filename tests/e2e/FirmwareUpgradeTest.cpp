// The real program finds a firmware image of another version in its
// "\windows" folder and writes it into the simulated module, which keeps it.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "sim/FirmwareImage.h"
#include "support/LpmProcess.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;
using namespace std::chrono_literals;

TEST(FirmwareUpgrade, AnImageOfAnotherVersionIsWrittenOnceAndKept) {
    TempFolder data;
    std::filesystem::create_directories(data.path() / "windows");
    const auto image = sim::makeFirmwareImage(106, 11, {0, 5, 6, 431});
    std::ofstream(data.path() / "windows" / "AMA106.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    {
        // About 2 s of erase, 5 ms for each block and 1 s of restart.
        LpmProcess lpm(data.path());
        ASSERT_TRUE(lpm.waitFor("FU completed: \\windows\\AMA106.bin", 60s)) << lpm.output();
        EXPECT_EQ(lpm.stop(SIGTERM), 0);
        EXPECT_EQ(lpm.output().find("EXCEPTION"), std::string::npos);
    }
    // The module runs the image's version now: nothing more to write.
    LpmProcess again(data.path());
    ASSERT_TRUE(again.waitFor("FU Not Started, -1\r\n")) << again.output();
    ASSERT_TRUE(again.waitFor("range: 0 AUTO\r\n")) << again.output();
    EXPECT_EQ(again.stop(SIGTERM), 0);
}
