// The real program on the simulated module leaves the initialisation
// screen once the module's settings are in: for the reading screen that the
// EEPROM names, or for the calibration-due screen when the module's
// calibrations have passed. The screens are watched through the drawn-text
// trace.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/LpmProcess.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;

TEST(StartupScreens, TheStoredReadingScreenFollowsTheModulesSettings) {
    TempFolder data;
    lpmtest::storeEepromWords(data.path(), {{54, 1}});  // the reading screen last chosen: the needle
    LpmProcess lpm(data.path(), {"--head", "thermopile", "--trace-text"});
    // The needle's first soft key.
    ASSERT_TRUE(lpm.waitFor("Drawn text: Persist")) << lpm.output();
    EXPECT_EQ(lpm.stop(SIGTERM), 0);
    const std::string out = lpm.output();
    // The reading screen once the module's calibration dates are in.
    const auto dates = out.find("Sending: $DC 1");
    ASSERT_NE(dates, std::string::npos) << out;
    EXPECT_LT(dates, out.find("Drawn text: Persist"));
    EXPECT_EQ(out.find("is due for calibration"), std::string::npos) << out;
    EXPECT_EQ(out.find("EXCEPTION"), std::string::npos) << out;
}

TEST(StartupScreens, OverdueCalibrationsAreNamedBeforeTheReadingScreen) {
    TempFolder data;
    LpmProcess lpm(data.path(), {"--head", "thermopile", "--calibration-overdue", "--trace-text"});
    // One text of two lines, the instrument's first.
    ASSERT_TRUE(lpm.waitFor("Drawn text: Instrument is due for calibration (")) << lpm.output();
    ASSERT_TRUE(lpm.waitFor(")\nSensor is due for calibration (")) << lpm.output();
    EXPECT_EQ(lpm.stop(SIGTERM), 0);
    const std::string out = lpm.output();
    EXPECT_EQ(out.find("Stand-in screen '"), std::string::npos) << "no reading screen before Continue\n" << out;
    EXPECT_EQ(out.find("EXCEPTION"), std::string::npos) << out;
}
