// What the screens ask of the Brain: the display mode's priorities, the
// pulse length and sync frequency on their way to the module and back, the
// offset that a photodiode head keeps in the module, zeroing's guard, the
// answers without a running measurement, and the head's own data.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Debug.h"
#include "pclink/ToPcCommsModule.h"
#include "support/RecordingUiManagerOut.h"
#include "tests/brain/BrainHarness.h"

using braintest::OnSimulator;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The commands of this word received since the last call, without its
// queries (the word with 0), which the Brain sends to read a setting back.
std::vector<std::string> commandsOf(OnSimulator& s, const std::string& word) {
    std::vector<std::string> sent = s.received();
    std::erase_if(sent, [&](const std::string& t) {
        return (t.rfind(word + " ", 0) != 0 && t != word) || t == word + " 0";
    });
    return sent;
}

// The module's range or mode setting was changed, and the Brain has the
// head's settings again with a new chain under the reading screen.
template <typename Condition>
bool settingsReloaded(OnSimulator& s, Condition condition) {
    return s.until([&] { return s.brain->calculations() && condition(); });
}

}  // namespace

TEST(BrainScreens, TheDisplayModeFollowsItsPriorities) {
    OnSimulator s("photodiode");
    ASSERT_TRUE(s.measuring());
    Brain& b = *s.brain;
    EXPECT_EQ(b.activeFunction(), 0u);
    b.setScaleFactor(2.0);
    EXPECT_EQ(b.activeFunction(), 3u);
    b.setDensity(Density::Circle{5.0});
    EXPECT_EQ(b.activeFunction(), 5u) << "density before scale factor";
    b.setReference(1e-3);
    EXPECT_EQ(b.activeFunction(), 4u) << "reference before density";
    EXPECT_FALSE(b.isDensityAllowed()) << "no density beside a reference";

    // The dBm entry of the range wins over everything, the reference included.
    ASSERT_TRUE(b.settings().range);
    b.settings().range->select(0);
    ASSERT_TRUE(settingsReloaded(s, [&] { return b.amManager().isDbmRange(); }));
    b.setReference(1e-3);
    ASSERT_TRUE(std::isfinite(b.reference()));
    EXPECT_EQ(b.activeFunction(), 1u);
    b.stopMeasurement();
    EXPECT_EQ(b.activeFunction(), 1u) << "the range decides even without a measurement";

    // The exposure modes come next, with or without a measurement.
    b.settings().range->select(1);
    ASSERT_TRUE(s.until([&] { return b.settings().range && !b.amManager().isDbmRange(); }));
    EXPECT_EQ(b.activeFunction(), 0u) << "no measurement, no function";
    b.settings().measuringMode->selectMode(MeasuringModeValues::Exposure);
    ASSERT_TRUE(s.until([&] { return b.amManager().measuringMode() == MeasuringModeValues::Exposure; }));
    EXPECT_EQ(b.activeFunction(), 2u);
}

// Values that make no whole number of the module's units.
const double badValues[] = {NaN, Inf, -Inf, 0.0, -0.5, 1e-9, 1e300};

TEST(BrainScreens, TheSyncFrequencyGoesToTheModuleAndBack) {
    OnSimulator s("photodiode");
    ASSERT_TRUE(s.measuring());
    Brain& b = *s.brain;
    EXPECT_DOUBLE_EQ(b.powerSyncFrequency(), 10.0) << "the head's period of 100 ms";
    s.received();

    b.setPowerSyncFrequency(500);
    EXPECT_EQ(commandsOf(s, "AAPC"), std::vector<std::string>{"AAPC 2000"});
    ASSERT_TRUE(s.until([&] { return b.amManager().aapcValue() == 2000; }));
    EXPECT_DOUBLE_EQ(b.powerSyncFrequency(), 500.0);
    b.setPowerSyncFrequency(1000);
    ASSERT_TRUE(s.until([&] { return b.amManager().aapcValue() == 1000; }));
    EXPECT_DOUBLE_EQ(b.powerSyncFrequency(), 1000.0);
    EXPECT_EQ(commandsOf(s, "AAPC"), std::vector<std::string>{"AAPC 1000"});

    for (double bad : badValues) {
        SCOPED_TRACE(bad);
        b.setPowerSyncFrequency(bad);
        EXPECT_TRUE(commandsOf(s, "AAPC").empty());
    }
    b.setPowerSyncFrequency(2e6);  // a period under a microsecond
    EXPECT_TRUE(commandsOf(s, "AAPC").empty());
    EXPECT_DOUBLE_EQ(b.powerSyncFrequency(), 1000.0);
}

TEST(BrainScreens, ThePulseLengthGoesToTheModuleAndBack) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    Brain& b = *s.brain;
    EXPECT_DOUBLE_EQ(b.pfpPulseLength(), 0.01);
    EXPECT_TRUE(std::isnan(b.powerSyncFrequency())) << "a module without a period has no sync frequency";
    s.received();

    b.setPfpPulseLength(0.25);
    EXPECT_EQ(commandsOf(s, "EP"), std::vector<std::string>{"EP 250"});
    ASSERT_TRUE(s.until([&] { return b.amManager().epValue() == 250; }));
    EXPECT_DOUBLE_EQ(b.pfpPulseLength(), 0.25);

    for (double bad : badValues) {
        SCOPED_TRACE(bad);
        b.setPfpPulseLength(bad);
        EXPECT_TRUE(commandsOf(s, "EP").empty());
    }
    EXPECT_DOUBLE_EQ(b.pfpPulseLength(), 0.25);
}

TEST(BrainScreens, TheOffsetOfAPhotodiodeHeadIsKeptInTheModule) {
    OnSimulator s("photodiode-rm");
    ASSERT_TRUE(s.measuring());
    Brain& b = *s.brain;
    ASSERT_TRUE(s.streamValue(2.5e-4));
    s.run(500);  // the averaged reading the offset is taken from
    s.received();
    b.applyOffset();
    EXPECT_DOUBLE_EQ(b.offset(), 2.5e-4);
    EXPECT_DOUBLE_EQ(b.savedOffset(), 2.5e-4);
    EXPECT_EQ(commandsOf(s, "SO"), std::vector<std::string>{"SO 2.500000E-04"});

    // A new measurement gives the module the offset again.
    b.stopMeasurement();
    EXPECT_TRUE(std::isnan(b.offset()));
    b.startMeasurement(1);
    EXPECT_DOUBLE_EQ(b.offset(), 2.5e-4);
    EXPECT_EQ(commandsOf(s, "SO"), std::vector<std::string>{"SO 2.500000E-04"});

    b.clearOffset();
    EXPECT_TRUE(std::isnan(b.savedOffset()));
    EXPECT_EQ(commandsOf(s, "SO"), std::vector<std::string>{"SO 0.000000E+00"});
    b.stopMeasurement();
    b.startMeasurement(1);
    EXPECT_TRUE(commandsOf(s, "SO").empty()) << "no offset, nothing to give the module";
}

TEST(BrainScreens, WithoutAMeasurementTheAnswersAreEmptyAndTheActionsDoNothing) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    Brain& b = *s.brain;
    b.stopMeasurement();
    ASSERT_FALSE(b.calculations());
    s.received();

    for (const Sample& empty : {b.latestSample(), b.processedReading(), b.currentRangeScale(), b.rangeScale(),
                                b.rangeScaleAt(0)}) {
        EXPECT_EQ(empty.time, 0u);
        EXPECT_EQ(empty.rawValue, 0.0);
        EXPECT_EQ(empty.value, 0.0);
        EXPECT_EQ(empty.status, 0u);
        EXPECT_TRUE(std::isnan(empty.frequency));
    }
    const Brain::PositionRecord position = b.positionReading();
    EXPECT_TRUE(std::isnan(position.x) && std::isnan(position.y) && std::isnan(position.size));
    EXPECT_EQ(position.time, ~std::uint64_t{0});
    const AmExposureRecord exposure = b.exposureTotals();
    EXPECT_EQ(exposure.rawValue, 0.0);
    EXPECT_TRUE(std::isnan(exposure.value));
    EXPECT_EQ(exposure.secondCount + exposure.firstCount, 0u);
    const Brain::Statistics statistics = b.statistics();
    EXPECT_EQ(statistics.count, 0u);
    EXPECT_TRUE(std::isnan(statistics.minimum) && std::isnan(statistics.maximum));
    for (double v : {b.frequency(), b.offset(), b.fixedOffset(), b.scaleFactor(), b.reference(), b.dbOffset()})
        EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b.density()));
    EXPECT_FALSE(b.isEnergyReady() || b.isAverageAllowed() || b.isFixedOffsetAllowed() || b.isScaleFactorAllowed() ||
                 b.isReferenceAllowed() || b.isDensityAllowed());

    b.applyOffset();
    EXPECT_TRUE(std::isnan(b.savedOffset()));
    b.clearOffset();
    b.setFixedOffset(1.0);
    b.applyFixedOffset();
    b.clearFixedOffset();
    b.setScaleFactor(2.0);
    b.setReference(1.0);
    b.applyReference();
    b.clearReference();
    b.setDensity(Density::Circle{1.0});
    b.setDbOffset(1.0);
    b.applyDbOffset();
    b.clearDbOffset();
    b.resetStatistics();
    b.setShowTotal(true);
    EXPECT_FALSE(b.calculations());
    EXPECT_TRUE(s.received().empty()) << "nothing reaches the module";

    // The flag is kept for the next measurement.
    b.startMeasurement(1);
    ASSERT_TRUE(b.calculations());
    EXPECT_TRUE(b.calculations()->function().statisticsOn());
    EXPECT_TRUE(b.isScaleFactorAllowed() && b.isAverageAllowed() && b.isFixedOffsetAllowed());
}

TEST(BrainScreens, ADbOffsetOutsideDbmIsRefusedAndTheBrainGoesOn) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    ASSERT_TRUE(s.streamValue(1e-3));
    s.brain->setDbOffset(3.0);
    s.brain->applyDbOffset();
    EXPECT_TRUE(std::isnan(s.brain->dbOffset()));
    EXPECT_NE(s.capture.text().find(L"not in dBm"), std::wstring::npos);
}

TEST(BrainScreens, AbortIfRunningActsOnlyOnARunningZeroing) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    for (std::uint32_t state = ZeroState::None; state <= ZeroState::Failed; ++state) {
        SCOPED_TRACE(state);
        s.brain->resetState();
        braintest::reachZeroState(*s.brain, state);
        ASSERT_EQ(s.brain->zeroState(), state);
        s.received();
        s.brain->abortZeroingIfRunning();
        const bool running = state == ZeroState::Started;
        EXPECT_EQ(s.brain->zeroState(), running ? ZeroState::AbortRequested : state);
        EXPECT_EQ(commandsOf(s, "ZA"), running ? std::vector<std::string>{"ZA"} : std::vector<std::string>{});
    }
}

TEST(BrainScreens, TheInstrumentAndTheHead) {
    OnSimulator s("thermopile");
    ASSERT_TRUE(s.measuring());
    Brain& b = *s.brain;
    EXPECT_EQ(b.softwareVersionText(), L"1.56");
    EXPECT_EQ(b.sensorSerialNumber(), L"987654");
    EXPECT_FALSE(b.sensorName().empty());
    EXPECT_TRUE(b.isPowerHead());
    EXPECT_FALSE(b.isEnergyHead());
    EXPECT_TRUE(b.hasAutoRange());
    EXPECT_EQ(b.readingUnits(), L"W");

    // The PC link is given the new rate.
    b.pcCommsManager().module().keepMessages(true);
    b.setRs232BaudRate(57600);
    EXPECT_TRUE(s.until([&] {
        for (auto& m : b.pcCommsManager().module().takeKeptMessages())
            if (auto* rate = dynamic_cast<ToPcCommsModule::SetBaudRate*>(m.get())) return rate->baud == 57600;
        return false;
    }));

    // Switching off is the board's business: it is recorded and the host is left alone.
    b.shutDown();
    EXPECT_EQ(s.board.shutDownRequests(), 1u);
}

// The screens' stand-in for the Brain: actions in the call log, queries from
// the answers, a setter read back by its query, timers on the fake clock.
TEST(RecordingUiManagerOut, RecordsActionsAnswersQueriesAndRunsTimers) {
    platform::FakeTick tick(1000);
    lpmtest::RecordingUiManagerOut out;
    UiManagerOutInterface& brain = out;
    out.answers.logFolder = true;
    out.answers.logFolderText = L"\\Removable Disk\\Log Files";
    brain.setPfpPulseLength(0.25);
    brain.selectDiagnosticChannel(3, 7);
    brain.startZeroing();
    std::wstring folder;
    EXPECT_TRUE(brain.logFolder(folder));
    EXPECT_EQ(folder, L"\\Removable Disk\\Log Files");
    EXPECT_EQ(brain.pfpPulseLength(), 0.25);
    EXPECT_EQ(out.takeCalls(),
              (std::vector<std::string>{"setPfpPulseLength(0.25)", "selectDiagnosticChannel(3, 7)", "startZeroing"}));

    int fired = 0;
    Timer timer(out);
    timer.start([&] { ++fired; }, 100, false);
    tick.advance(99);
    out.fireDueTimers();
    EXPECT_EQ(fired, 0);
    tick.advance(1);
    out.fireDueTimers();
    EXPECT_EQ(fired, 1);
}
