// The road of one measurement through the real program: the simulated head
// is identified, its stream starts, and the processed readings follow the
// simulated laser when its power changes. The readings are watched through
// the program's reading trace (--trace-readings) until the PC link can ask
// for them.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <regex>

#include "support/LpmProcess.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;

TEST(Measurement, ProcessedReadingsFollowTheSimulatedLaser) {
    TempFolder data;
    LpmProcess lpm(data.path(), {"--head", "photodiode", "--trace-readings", "--laser", "0.0012", "--laser",
                                 "0.0005@3"});
    // The module dialogue as it goes over the driver.
    ASSERT_TRUE(lpm.waitFor("Sending: $HI\n")) << lpm.output();
    ASSERT_TRUE(lpm.waitFor("Received: *SI 112233 PD-STD")) << lpm.output();
    ASSERT_TRUE(lpm.waitFor("Head type : Photodiode \r\n")) << lpm.output();
    ASSERT_TRUE(lpm.waitFor("Sending: $__EV 1\n")) << lpm.output();
    ASSERT_TRUE(lpm.waitFor("Processed reading: 0.0012")) << lpm.output();
    ASSERT_TRUE(lpm.waitFor("Processed reading: 0.0005")) << lpm.output();
    EXPECT_EQ(lpm.stop(SIGTERM), 0);

    // Every reading after the change is near the new power, none of them near the old one.
    const std::string out = lpm.output();
    const std::regex line(R"(Processed reading: (\S+) W status 0)");
    std::vector<double> values;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        values.push_back(std::stod((*it)[1]));
    ASSERT_GE(values.size(), 4u) << out;
    const auto change = std::find_if(values.begin(), values.end(), [](double v) { return v < 0.0008; });
    ASSERT_NE(change, values.end());
    ASSERT_GE(change - values.begin(), 3);
    // The first interval may hold the module's first line after power-on,
    // and the one the change fell in averages both powers.
    for (auto v = values.begin() + 1; v != change - 1; ++v) EXPECT_NEAR(*v, 0.0012, 0.00002);
    EXPECT_GT(*(change - 1), 0.0005);
    for (auto v = change; v != values.end(); ++v) EXPECT_NEAR(*v, 0.0005, 0.00002);
}

TEST(Measurement, BadLaserAndRateOptionsAreRefused) {
    TempFolder data;
    for (const char* bad : {"--laser=x", "--stream-rate=0"}) {
        std::string option(bad);
        const auto eq = option.find('=');
        LpmProcess lpm(data.path(), {option.substr(0, eq), option.substr(eq + 1)});
        EXPECT_TRUE(lpm.waitFor("lpm: bad ")) << bad << lpm.output();
        EXPECT_EQ(lpm.stop(0), 2);
    }
}
