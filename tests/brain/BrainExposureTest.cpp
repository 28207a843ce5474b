// The Brain's side of an exposure run on the simulated photodiode: a reset
// of the module's sum keeps the running measurement, and a PC that comes,
// goes or ends its continuous send stops only a run it started itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BrainHarness.h"
#include "sensor/MeasuringModeValues.h"

namespace {

using braintest::OnSimulator;

bool has(const std::vector<std::string>& commands, const std::string& command) {
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

// The photodiode in its exposure mode, measuring under the counting screen.
struct InExposureMode : OnSimulator {
    InExposureMode() : OnSimulator("photodiode") {
        EXPECT_TRUE(measuring());
        brain->sendToAnalogModule("$MM 4", PcRequestOrigin{CommDirectRs232, 0});
        EXPECT_TRUE(until([&] { return brain->amManager().measuringMode() == MeasuringModeValues::Exposure; }));
        showCountingScreen();
        EXPECT_TRUE(brain->calculations());
        received();
    }
};

TEST(BrainExposure, AResetClearsTheRunButKeepsTheMeasurement) {
    InExposureMode s;
    AmExposureRecord record;
    record.value = 0.25;
    record.secondCount = 30;
    record.firstCount = 0;
    s.brain->readingReceived(record);
    EXPECT_EQ(s.counts.exposures, 1);
    EXPECT_EQ(s.brain->exposureTotals().secondCount, 30u);

    s.brain->resetExposure();
    EXPECT_TRUE(has(s.received(), "__XP I"));
    ASSERT_TRUE(s.brain->calculations()) << "the chain stays for the screen's refreshes";
    EXPECT_EQ(s.brain->exposureTotals().secondCount, 0u);
    EXPECT_TRUE(std::isnan(s.brain->exposureTotals().value));
    // Its refreshes go on.
    const int samples = s.counts.samples;
    s.run(200);
    EXPECT_GT(s.counts.samples, samples);
}

TEST(BrainExposure, APcEndsOnlyTheRunItStarted) {
    InExposureMode s;
    // A run from the keypad: a PC that comes and goes leaves it on.
    s.brain->startExposure();
    s.received();
    s.brain->usbConnectionChanged(true);
    s.brain->usbConnectionChanged(false);
    s.brain->setContinuousSend(false);
    EXPECT_FALSE(has(s.received(), "__XP P"));

    // The PC's own run ends with its continuous send.
    s.brain->setContinuousSend(true);
    EXPECT_TRUE(s.brain->exposureStatusFlag());
    s.received();
    s.brain->setContinuousSend(false);
    EXPECT_TRUE(has(s.received(), "__XP P"));
    EXPECT_FALSE(s.brain->exposureStatusFlag());
}

}  // namespace
