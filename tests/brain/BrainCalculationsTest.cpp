// The running measurement: reading kinds with their refreshes and
// averaging, the frequency and energy-ready states, the automatic scale,
// offsets against the range, the math settings kept in the EEPROM, and a
// head change in the middle of a measurement.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/ConfigurationManager.h"
#include "tests/brain/BrainHarness.h"

using braintest::OnSimulator;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The head's setting of this kind is selected; the module reports the
// change and the Brain rebuilds the measurement for it.
bool selectAverage(OnSimulator& s, std::uint32_t index) {
    // A head without an average setting has nothing to select, so the caller's assertion fails at
    // once instead of waiting in vain.
    if (!s.brain->settings().average) return false;
    s.brain->settings().average->select(index);
    // The condition fetches calculations() and the setting anew on each try, because the rebuild
    // may replace them and leaves a time without any. Pointers taken before select() should not be
    // kept across it.
    return s.until([&] {
        return s.brain->calculations() && s.brain->settings().average &&
               s.brain->settings().average->currentIndex() == index;
    });
}

}  // namespace

// Each case builds its own simulator, so no average choice carries over to the next. An averaging
// time becomes a number of 500 ms intervals: 1 s is 2 and 10 s is 20. The averaging length changes
// only that number, while the thermopile still refreshes twice a second.
TEST(BrainCalculations, ReadingKindsChooseTheRefreshesAndTheAveraging) {
    struct Case {
        const char* head;
        int averageIndex;        // the average setting's choice; 0 "NONE"
        std::uint32_t intervals;
        int refreshesPerSecond;  // of the readings (slow refresh)
        std::size_t state;       // 0 none, 1 frequency, 2 energy ready
    };
    const Case cases[] = {
        {"thermopile", 0, 1, 2, 0},              // power without averaging: one 500 ms interval
        {"thermopile", 2, 2, 2, 0},              // "1sec": two intervals
        {"thermopile", 3, 20, 2, 0},             // "10sec": twenty intervals
        {"pyroelectric-frequency", 0, 0, 5, 1},  // frequency head, never averaged: every 200 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.head) + " average " + std::to_string(c.averageIndex));
        OnSimulator s(c.head);
        ASSERT_TRUE(s.measuring());
        // Index 0 means no selection is made at all, which also suits the frequency head, whose
        // readings are never averaged.
        if (c.averageIndex) {
            ASSERT_TRUE(selectAverage(s, c.averageIndex));
        }
        // Counting begins here, after the set-up, so the totals below cover just the following
        // 1000 ms.
        s.showCountingScreen();
        EXPECT_EQ(s.calculations().function().averageIntervals(), c.intervals);
        EXPECT_EQ(s.calculations().state().index(), c.state);
        s.run(1000);
        EXPECT_EQ(s.counts.readings, c.refreshesPerSecond);
        // 15 periods of 66 ms end at 990 ms; the sixteenth would end at 1056 ms, outside the run.
        EXPECT_EQ(s.counts.samples, 15);  // every 66 ms
    }
}

// In the energy mode the incoming lines drive the refresh, not the clock. The test first lets a
// second pass with no result, then checks that each pulse gives a reading at once and that
// "*WAITING" switches the ready state on until the next pulse.
TEST(BrainCalculations, PulsesRefreshRightAfterEachReadingAndReportEnergyReady) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    s.brain->settings().measuringMode->selectMode(3);
    // Waiting for the mode alone would not do: the measurement must also have been rebuilt with
    // the energy-ready state, index 2, before its counts mean anything.
    ASSERT_TRUE(s.until([&] {
        return s.brain->calculations() && s.brain->amManager().measuringMode() == 3 &&
               s.calculations().state().index() == 2;
    }));
    s.showCountingScreen();
    EXPECT_EQ(s.calculations().function().averageIntervals(), 0u);
    s.run(1000);
    EXPECT_EQ(s.counts.readings, 0);  // no timers
    ASSERT_TRUE(s.streamValue(0.25));
    EXPECT_EQ(s.counts.samples, 1);
    EXPECT_EQ(s.counts.readings, 1);
    EXPECT_FALSE(s.calculations().isEnergyReady());
    ASSERT_TRUE(s.stream("*WAITING", [&] { return s.calculations().isEnergyReady(); }));
    EXPECT_EQ(s.counts.energyReady, 1);
    ASSERT_TRUE(s.streamValue(0.5));
    EXPECT_FALSE(s.calculations().isEnergyReady());
    // The counter follows changes in both directions: one when the head became ready and one when
    // this pulse ended that.
    EXPECT_EQ(s.counts.energyReady, 2);
    // The value is 0.5 and not 0.375, the mean of both pulses, so pulses are not averaged
    // together.
    EXPECT_EQ(s.calculations().function().processedReading().value, 0.5);
}

TEST(BrainCalculations, PowerWithoutAveragingStillAveragesOverTheLastInterval) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    s.showCountingScreen();
    ASSERT_TRUE(s.streamValue(1.0));
    ASSERT_TRUE(s.streamValue(3.0));
    s.run(500);
    // Both samples fall in one 500 ms interval: (1.0 + 3.0) / 2 = 2.0.
    EXPECT_DOUBLE_EQ(s.calculations().function().processedReading().value, 2.0);
    ASSERT_TRUE(s.streamValue(0.5));
    s.run(500);
    // The window holds one interval, so the earlier samples are gone. Had they stayed, the result
    // would be (1.0 + 3.0 + 0.5) / 3 = 1.5.
    EXPECT_DOUBLE_EQ(s.calculations().function().processedReading().value, 0.5);
}

// The module can report a reading beyond the range in three spellings, and all must act alike: one
// more overrange count and an infinite latest sample. An infinity left in the averaging window
// would spoil the following averages, so the end of the test checks that a normal reading gives a
// finite one again.
TEST(BrainCalculations, OutOfRangeReadingsCountAsOverrangeAndRestartTheAverage) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    s.showCountingScreen();
    s.calculations().function().setStatisticsOn(true);
    ASSERT_TRUE(s.streamValue(1.0));
    s.run(500);
    ASSERT_DOUBLE_EQ(s.calculations().function().average(), 1.0);
    for (const char* status : {"*Over", "*over", "*SAT"}) {
        // Taken anew for each status, so that every line has to add exactly one.
        const std::uint64_t before = s.calculations().function().statistics().overrangeCount;
        ASSERT_TRUE(s.stream(status, [&] {
            return s.calculations().function().statistics().overrangeCount == before + 1;
        })) << status;
        EXPECT_EQ(s.calculations().function().latestSample().value, std::numeric_limits<double>::infinity());
    }
    // The window starts afresh: the next interval's average is its own.
    ASSERT_TRUE(s.streamValue(2.0));
    s.run(500);
    EXPECT_DOUBLE_EQ(s.calculations().function().average(), 2.0);
    // The finite values 1.0 and 2.0 are counted; the three overrange lines between them are not.
    EXPECT_EQ(s.calculations().function().statistics().count, 2u);
}

TEST(BrainCalculations, TheAutomaticScaleStepsWithHysteresis) {
    // Energy ranges for readings in watts: the range says nothing of the scale.
    OnSimulator s("pyroelectric-frequency", {}, [](sim::AnalogModule& m) { m.overrideReply("SI", "*W"); });
    ASSERT_TRUE(s.measuring());
    s.showCountingScreen();
    ASSERT_EQ(s.calculations().autoScaleExponent(), 0);
    EXPECT_DOUBLE_EQ(s.calculations().currentRangeScale().rawValue, 3.0);
    // The scale is 3 times ten to the exponent, and each row starts from the exponent the row
    // before left, so the order matters. Reaching 3.0 steps up to 30, but going back needs more
    // than falling below 3: 2.8 stays and 2.6 returns. Likewise 2.9e-3 stops at 0.03, being too
    // close to the 3e-3 scale, which 2.6e-3 then enters.
    const struct {
        double reading;
        int exponent;
        double scale;
    } walk[] = {{2.9, 0, 3}, {3.0, 1, 30}, {2.8, 1, 30}, {2.6, 0, 3}, {0.26, -1, 0.3}, {2.9e-3, -2, 0.03}, {2.6e-3, -3, 3e-3}};
    for (const auto& step : walk) {
        SCOPED_TRACE(step.reading);
        const int changes = s.counts.calculations;
        // Must be worked out before the reading is streamed, since afterwards the exponent is
        // already the new one.
        const bool moves = step.exponent != *s.calculations().autoScaleExponent();
        ASSERT_TRUE(s.streamValue(step.reading));
        s.run(66);
        EXPECT_EQ(s.calculations().autoScaleExponent(), step.exponent);
        EXPECT_DOUBLE_EQ(s.calculations().currentRangeScale().rawValue, step.scale);
        // A step that keeps the exponent must not announce changed calculations; one that moves it
        // announces them once.
        EXPECT_EQ(s.counts.calculations, changes + (moves ? 1 : 0));
    }
}

TEST(BrainCalculations, RangesInTheUnitOfTheReadingsNeedNoAutomaticScale) {
    OnSimulator s("pyroelectric-frequency");
    ASSERT_TRUE(s.measuring());
    // The optional is empty, which differs from the exponent 0 of an active automatic scale. The
    // scale then comes from the head's ranges.
    EXPECT_FALSE(s.calculations().autoScaleExponent());
    EXPECT_DOUBLE_EQ(s.calculations().rangeScale().rawValue, 0.02);     // the largest range
    EXPECT_DOUBLE_EQ(s.calculations().rangeScaleAt(0).rawValue, 2e-5);  // the smallest
}

TEST(BrainCalculations, AFrequencyNotRefreshedForASecondIsUnknown) {
    OnSimulator s("pyroelectric-frequency");
    ASSERT_TRUE(s.measuring());
    s.showCountingScreen();
    // Before the first line with a frequency the value is unknown, not 0, because 0 stands for a
    // single shot.
    EXPECT_TRUE(std::isnan(s.calculations().frequency()));
    ASSERT_TRUE(s.streamValue(1e-3, " FREQ 10"));
    s.run(66);
    EXPECT_EQ(s.calculations().frequency(), 10.0);
    EXPECT_EQ(s.counts.frequencies, 1);
    ASSERT_TRUE(s.streamValue(2e-3, " FREQ 0.4"));
    s.run(66);
    EXPECT_EQ(s.calculations().frequency(), 0.0);  // below 0.5 Hz: a single shot
    ASSERT_TRUE(s.streamValue(3e-3, " FREQ 25"));
    s.run(66);
    // A reading without a frequency keeps the last one, and counts as fresh.
    ASSERT_TRUE(s.streamValue(5e-3));
    s.run(66);
    // Counted from the refresh just before, 990 ms is still within the second. The next 110 ms
    // make it 1100 ms, and the frequency lapses.
    s.run(990);
    EXPECT_EQ(s.calculations().frequency(), 25.0);
    s.run(110);
    EXPECT_TRUE(std::isnan(s.calculations().frequency()));
}

TEST(BrainCalculations, BeamPositionsAndTheirMissingParts) {
    OnSimulator s("thermopile-position");
    ASSERT_TRUE(s.measuring());
    s.showCountingScreen();
    // All bits set marks that no position has come yet, so a time of 0 stays usable as a real one.
    EXPECT_EQ(s.calculations().position().time, ~std::uint64_t{0});
    ASSERT_TRUE(s.streamValue(1.0, " F 0 X 1.5 Y -2.5 S 3"));
    auto p = s.calculations().position();
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2.5);
    EXPECT_EQ(p.size, 3.0);
    EXPECT_EQ(s.counts.positions, 1);
    // The flags have bits 31 and 15 set, while X, Y and S still carry the numbers of the line
    // before. The NaNs below therefore show that the flags decide, not the numbers.
    ASSERT_TRUE(s.streamValue(2.0, " F 80008000 X 1.5 Y -2.5 S 3"));
    p = s.calculations().position();
    EXPECT_TRUE(std::isnan(p.x));
    EXPECT_TRUE(std::isnan(p.y));
    EXPECT_TRUE(std::isnan(p.size));
}

// An offset of 2.0 fits the 3 W range but not the 0.3 W range, on which no reading could reach it.
// The range change comes from the module itself as the light drops, and the offset must then be
// switched off without a command.
TEST(BrainCalculations, AnOffsetLargerThanANewRangeIsSwitchedOff) {
    sim::AnalogModule::Options options;
    options.reportAutoRange = true;
    // The tiny time constant lets the reading follow the light almost at once, so a short advance
    // is enough to settle.
    OnSimulator s("thermopile", options, [](sim::AnalogModule& m) { m.setTimeConstant(0.001); });
    ASSERT_TRUE(s.measuring());
    s.showCountingScreen();
    s.simulator->advance(200);  // the module settles on its 3 W range
    s.calculations().applyOffset(2.0);
    EXPECT_EQ(s.calculations().function().offset(), 2.0);
    // The light drops and the module ranges down to 300 mW.
    s.simulator->setLaserPower(0.1);
    // The condition also moves the simulator on by 100 ms each try, so the module gets time to
    // change its range while the test waits.
    ASSERT_TRUE(s.until([&] {
        s.simulator->advance(100);
        return std::isnan(s.calculations().function().offset());
    }));
    EXPECT_EQ(s.brain->amManager().rangeValueText().value, 0.3);
    // The module keeps its own offset: nothing is sent for it.
    s.settle();
    const auto sent = s.simulator->transcript();
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const std::string& t) { return t.rfind("$SO ", 0) == 0; }));
}

// The stored mode guards the values that carry a unit: a fixed offset or reference saved for
// energy would be wrong for power. The scale factor is a plain number and survives. Starting the
// measurement also sets the stored mode to the current one, 2.
TEST(BrainCalculations, MathSettingsComeBackOnlyInTheModeTheyWereSavedIn) {
    // Saved under the energy mode; the thermopile measures power.
    OnSimulator s("thermopile", {}, [](sim::AnalogModule&) {
        ConfigurationManager::setMathMeasuringMode(3);
        ConfigurationManager::setFixedOffset(0.25);
        ConfigurationManager::setReferenceValue(2.0);
        ConfigurationManager::setScaleFactor(3.0);
    });
    ASSERT_TRUE(s.measuring());
    CalculationFunction& f = s.calculations().function();
    EXPECT_TRUE(std::isnan(f.fixedOffset()));
    EXPECT_TRUE(std::isnan(f.reference()));
    EXPECT_EQ(f.scaleFactor(), 3.0);  // kept for every mode
    EXPECT_EQ(ConfigurationManager::mathMeasuringMode(), 2u);

    f.setFixedOffset(0.5);
    f.setDensity(Density::Circle{10.0});
    // Stopping is what writes the settings out. `f` belongs to the measurement that ends here, so
    // the next one is fetched anew below.
    s.brain->stopMeasurement();
    EXPECT_EQ(ConfigurationManager::fixedOffset(), 0.5);
    EXPECT_EQ(ConfigurationManager::densityShape(), 2u);
    EXPECT_EQ(ConfigurationManager::densityDiameter(), 10.0);
    // The reference of 2.0 saved under the energy mode is overwritten too, so it cannot return
    // later.
    EXPECT_TRUE(std::isnan(ConfigurationManager::referenceValue()));

    s.brain->startMeasurement(1);
    ASSERT_TRUE(s.brain->calculations());
    const CalculationFunction& again = s.calculations().function();
    EXPECT_EQ(again.fixedOffset(), 0.5);
    EXPECT_EQ(again.density(), DensityShape(Density::Circle{10.0}));
    EXPECT_EQ(again.scaleFactor(), 3.0);
}

TEST(BrainCalculations, LeavingAMeasurementWritesOnlyWhatChanged) {
    OnSimulator s("thermopile");
    auto& board = s.board;
    ASSERT_TRUE(s.measuring());
    s.calculations().function().setScaleFactor(2.0);
    // This first stop stores the changed factor, so the rounds below start with nothing left to
    // write.
    s.brain->stopMeasurement();
    EXPECT_EQ(ConfigurationManager::scaleFactor(), 2.0);
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t before = board.written;
        s.brain->startMeasurement(1);
        s.brain->stopMeasurement();
        // Starting and stopping without a change must not cost a single EEPROM byte.
        EXPECT_EQ(board.written, before) << "round " << i;
    }
    // A change writes the bytes that differ, and no more than the value.
    const std::uint32_t before = board.written;
    s.brain->startMeasurement(1);
    s.calculations().function().setScaleFactor(4.0);  // one exponent bit apart from 2.0
    s.brain->stopMeasurement();
    EXPECT_EQ(ConfigurationManager::scaleFactor(), 4.0);
    EXPECT_GE(board.written - before, 1u);
    // Only one byte differs between the two values: as doubles they begin 40 00 and 40 10. The
    // upper limit leaves room for one byte more, yet rules out rewriting the whole value.
    EXPECT_LE(board.written - before, 2u);
}

// Plugging in another head replaces the running measurement. What belonged to the old head, its
// offset and samples, must be gone, while the scale factor returns through the stored settings.
TEST(BrainCalculations, AHeadChangeInTheMiddleOfAMeasurementStartsAfresh) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    ASSERT_TRUE(s.streamValue(1.25));
    s.run(500);
    s.calculations().function().setScaleFactor(2.0);
    // NaN asks for the present reading as the offset, here the 1.25 streamed above.
    s.calculations().applyOffset(NaN);
    EXPECT_EQ(s.calculations().function().offset(), 1.25);

    ASSERT_TRUE(s.simulator->plug("pyroelectric-frequency"));
    // The old measurement may still stand right after the plug, so the head type is checked along
    // with it.
    ASSERT_TRUE(s.until([&] {
        return s.brain->calculations() && s.brain->amManager().headType() == DeviceCommand::headPyroelectricCp;
    }));
    EXPECT_TRUE(s.capture.contains(L"!!! RestartApplication !!!"));
    EXPECT_EQ(s.brain->uiManager().currentScreen(), UiManager::MeasurementScreen);
    EXPECT_TRUE(std::isnan(s.brain->savedOffset()));
    // The new head's kind of reading, a fresh chain, and readings flowing.
    EXPECT_EQ(s.calculations().state().index(), 1u);
    EXPECT_TRUE(std::isnan(s.calculations().function().offset()));
    EXPECT_EQ(s.calculations().function().scaleFactor(), 2.0);  // kept through the EEPROM
    EXPECT_TRUE(std::isnan(s.calculations().function().latestSample().rawValue));
    s.showCountingScreen();
    ASSERT_TRUE(s.streamValue(4e-3, " FREQ 10"));
    s.run(66);
    EXPECT_EQ(s.calculations().frequency(), 10.0);
    s.run(934);
    // 66 + 934 ms make one second, which holds five refreshes of 200 ms, the rate of a frequency
    // head.
    EXPECT_EQ(s.counts.readings, 5);
}
