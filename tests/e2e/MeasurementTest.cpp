// The road of one measurement through the real program: the simulated head
// is identified, its stream starts, and the processed readings follow the
// simulated laser when its power changes. The readings are watched through
// the program's reading trace (--trace-readings) until the PC link can ask
// for them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/LpmProcess.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;

namespace {

bool isOld(double v) { return std::fabs(v - 0.0012) <= 0.00002; }
bool isNew(double v) { return std::fabs(v - 0.0005) <= 0.00002; }

// The values of the reading trace so far.
std::vector<double> readings(const std::string& out) {
    static const std::regex line(R"(Processed reading: (\S+) W status 0)");
    std::vector<double> values;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        values.push_back(std::stod((*it)[1]));
    return values;
}

// Until the trace shows readings at the new power, three of them.
bool settledAtTheNewPower(LpmProcess& lpm) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<double> values = readings(lpm.output());
        const auto first = std::find_if(values.begin(), values.end(), isNew);
        if (values.end() - first >= 3) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

TEST(Measurement, ProcessedReadingsFollowTheSimulatedLaser) {
    TempFolder data;
    LpmProcess lpm(data.path(), {"--head", "photodiode", "--trace-readings", "--laser", "0.0012", "--laser",
                                 "0.0005@3"});
    // The module dialogue as it goes over the driver.
    ASSERT_TRUE(lpm.waitFor("Sending: $HI\n")) << lpm.output();
    ASSERT_TRUE(lpm.waitFor("Received: *SI 112233 PD-STD")) << lpm.output();
    ASSERT_TRUE(lpm.waitFor("Head type : Photodiode \r\n")) << lpm.output();
    ASSERT_TRUE(lpm.waitFor("Sending: $__EV 1\n")) << lpm.output();
    ASSERT_TRUE(settledAtTheNewPower(lpm)) << lpm.output();
    EXPECT_EQ(lpm.stop(SIGTERM), 0) << lpm.output();

    // Every reading after the change is near the new power, none of them near the old one.
    const std::string out = lpm.output();
    const std::vector<double> values = readings(out);
    ASSERT_GE(values.size(), 4u) << out;
    // The first interval may hold the module's first line after power-on.
    auto change = values.begin() + 1;
    while (change != values.end() && isOld(*change)) ++change;
    ASSERT_GE(change - values.begin(), 3) << out;
    // The intervals the change fell in average both powers: one, or two
    // when the program runs slowed down (as under the thread sanitizer) and
    // the stream reaches it in bursts.
    const auto settled = std::find_if(change, values.end(), isNew);
    ASSERT_NE(settled, values.end()) << out;
    EXPECT_LE(settled - change, 2) << out;
    for (auto v = change; v != settled; ++v) EXPECT_TRUE(*v > 0.0005 && *v < 0.0012) << *v;
    EXPECT_TRUE(std::all_of(settled, values.end(), isNew)) << out;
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
