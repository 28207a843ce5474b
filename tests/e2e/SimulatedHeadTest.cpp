// The head on the simulated module, chosen on the command line.

#include <gtest/gtest.h>

#include <csignal>

#include "support/LpmProcess.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;

// Runs the program on a scratch data folder and waits for the text that each --head value should
// put on its output. The first process must have ended before the second opens the same folder,
// since that second start relies on what the module kept.
TEST(SimulatedHead, TheChosenHeadIsIdentifiedAndItsSettingsRead) {
    TempFolder data;
    {
        LpmProcess lpm(data.path(), {"--head", "photodiode-lux"});
        ASSERT_TRUE(lpm.waitFor("Head type : Photodiode \r\n")) << lpm.output();
        ASSERT_TRUE(lpm.waitFor("range: 0 AUTO\r\n")) << lpm.output();
        EXPECT_EQ(lpm.stop(SIGTERM), 0);
    }
    // Without a choice the module keeps the head it had.
    LpmProcess again(data.path());
    ASSERT_TRUE(again.waitFor("Head info:SI S/N:334455 name:PD-LUX")) << again.output();
    EXPECT_EQ(again.stop(SIGTERM), 0);
}

TEST(SimulatedHead, NoHeadAndUnknownHeads) {
    TempFolder data;
    LpmProcess none(data.path(), {"--head", "none"});
    ASSERT_TRUE(none.waitFor("Head type : Sensor disconnected \r\n")) << none.output();
    EXPECT_EQ(none.stop(SIGTERM), 0);
    LpmProcess bad(data.path(), {"--head", "laser-pointer"});
    EXPECT_TRUE(bad.waitFor("lpm: unknown head 'laser-pointer'"));
    EXPECT_TRUE(bad.waitFor(" thermopile-position "));
    // A refused head ends the program by itself, so stop() gets 0 instead of a signal.
    EXPECT_EQ(bad.stop(0), 2);
}
