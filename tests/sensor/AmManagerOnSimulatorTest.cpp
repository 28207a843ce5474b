// The sensor manager, the "AM" thread and the simulated module together:
// the start-up dialogue of every head, byte for byte, and what follows it.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/Wait.h"
#include "sim/AnalogModule.h"
#include "tests/sensor/OnSimulator.h"

namespace {

using Texts = std::vector<std::string>;

// Each profile in the table below is asked these thirteen commands, and a head without settings is
// asked nothing more. The order matters, because the transcript is compared element by element.
const Texts startUp = {"HRDN 1", "VE", "__EV 2", "RR", "HRRL", "II", "MA 0", "DS 0", "ZQ", "DC 0", "DC 1", "HI", "HT"};
// A power head gets these after its own probes, such as BI2 or VH. MA 0 and DS 0 are asked a
// second time here, although the start-up has already sent them.
const Texts settings = {"RQ 0", "CQ 0", "MM 0", "GU", "SI", "MA 0", "DS 0", "AW", "AQ 0"};

Texts concat(std::initializer_list<Texts> parts) {
    Texts out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(AmManagerOnSimulator, StartUpOfEveryHead) {
    // Rows whose dialogue stops at the start-up list are the heads that end without settings. The
    // power heads differ in the probes before the settings block and in the closing queries after
    // it.
    const struct {
        const char* profile;
        Texts dialogue;
        std::uint32_t headType;
    } heads[] = {
        {"thermopile", concat({startUp, settings, {"ET 0", "EP 0", "AR"}}), 2},
        {"thermopile-position", concat({startUp, {"BI2", "BI5", "QP", "VH"}, settings, {"ET 0", "EP 0", "AR"}}), 3},
        {"thermopile-filter", concat({startUp, {"Bq 0"}, settings, {"ET 0", "EP 0", "AR"}}), 4},
        {"photodiode", concat({startUp, settings, {"FQ 0", "AAPC 0", "AR"}}), 5},
        {"photodiode-rm", concat({startUp, settings, {"FQ 0", "AAPC 0", "AR"}}), 6},
        {"photodiode-lux", concat({startUp, settings, {"FQ 0", "AAPC 0", "AR"}}), 7},
        {"photodiode-lumen", concat({startUp, settings, {"FQ 0", "AAPC 0", "AR"}}), 8},
        {"pyroelectric-frequency", concat({startUp, {"VH"}, settings, {"UT 0", "DQ 0", "PL 0", "AR"}}), 11},
        {"pyroelectric", startUp, 9},
        {"pd-energy", startUp, 10},
        {"unsupported", startUp, 0},
        {"", startUp, 1},
    };
    // A new simulator and manager are built for each row, so the transcript starts empty and no
    // setting carries over from the previous head.
    for (const auto& h : heads) {
        SCOPED_TRACE(h.profile);
        platform::DebugCapture debug;
        OnSimulator on(h.profile);
        ASSERT_TRUE(on.committed());
        EXPECT_EQ(on.transcript(), h.dialogue);
        EXPECT_EQ(on.manager->headType(), h.headType);
        // A head that is not a power head still commits, but with null settings pointers, so the
        // range is looked at only for power heads.
        const bool withSettings = on.manager->isPowerHead();
        EXPECT_EQ(on.manager->settings().range != nullptr, withSettings);
        EXPECT_EQ(on.manager->settings().measuringMode != nullptr, withSettings);
        if (withSettings) {
            EXPECT_GE(on.manager->currentRange(), 0);
        }
    }
}

TEST(AmManagerOnSimulator, ReadingsWhileStreaming) {
    const struct {
        const char* profile;
        const char* event;
        std::function<void(OnSimulator&)> check;
    } cases[] = {
        {"thermopile", "trackReceived",
         [](OnSimulator& on) {
             // The last of at least ten readings is checked, not the first, which gives the
             // simulated head time to rise above 0.1.
             const AmReading& r = on.events.readings.back();
             EXPECT_GT(r.value, 0.1);
             EXPECT_GT(r.time, 0u);
             EXPECT_FALSE(r.positionValid);
         }},
        {"pyroelectric-frequency", "trackReceived",
         [](OnSimulator& on) {
             const AmReading& r = on.events.readings.back();
             // The frequency is compared only when the status is 0; a reading with another status
             // is accepted here without one.
             if (r.status == 0) {
                 EXPECT_EQ(r.frequency, 10.0);
             }
             EXPECT_EQ(on.manager->readingKind(), 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        platform::DebugCapture debug;
        OnSimulator on(c.profile);
        ASSERT_TRUE(on.committed());
        on.manager->startStreaming(true);
        // The check functions call back() on the readings, so the test must stop here if the
        // stream brought none.
        ASSERT_TRUE(on.streamUntil([&] { return on.events.readings.size() >= 10; }));
        // Equal time stamps on neighbouring readings are allowed; only a step backwards fails.
        for (std::size_t i = 1; i < on.events.readings.size(); ++i)
            EXPECT_GE(on.events.readings[i].time, on.events.readings[i - 1].time);
        c.check(on);
    }
}

TEST(AmManagerOnSimulator, ASelectionComesBackAsTheNewChoice) {
    platform::DebugCapture debug;
    OnSimulator on("photodiode");
    ASSERT_TRUE(on.committed());
    // Auto range has to be on at the start, or the later check that it is off would not show that
    // the selection did it.
    ASSERT_TRUE(on.manager->isAutoRange());
    on.manager->settings().range->select(3);  // "300uW", range number 1
    ASSERT_TRUE(on.committed());
    EXPECT_EQ(on.manager->settings().range->currentIndex(), 3u);
    EXPECT_FALSE(on.manager->isAutoRange());

    // A new measuring mode streams in its own format: the exposure sums.
    on.manager->settings().measuringMode->selectMode(MeasuringModeValues::Exposure);
    ASSERT_TRUE(on.committed());
    EXPECT_EQ(on.manager->measuringMode(), 4u);
    on.manager->startStreaming(false);
    on.manager->sendXpR();
    ASSERT_TRUE(on.streamUntil([&] { return on.events.exposures.size() >= 5; }));
    // Nothing was streamed earlier in this test, so an empty list shows that the exposure lines
    // did not also arrive as ordinary readings.
    EXPECT_TRUE(on.events.readings.empty());
    // The sum passes as soon as either part has counted above zero.
    EXPECT_GT(on.events.exposures.back().secondCount + on.events.exposures.back().value, 0.0);

    // The filter switched at the head: the filter event, and the settings again.
    on.simulator->toggleFilter();
    ASSERT_TRUE(on.untilEvent("filterChanged"));
    // The event alone does not bring the new filter index. It is read from the settings only after
    // the commit that follows.
    ASSERT_TRUE(on.committed());
    EXPECT_EQ(on.manager->settings().filter->currentIndex(), 1u);
}

TEST(AmManagerOnSimulator, HeadChangeAndRecovery) {
    platform::DebugCapture debug;
    sim::AnalogModule::Options options;
    options.reportAutoRange = true;
    OnSimulator on("thermopile", options);
    ASSERT_TRUE(on.committed());

    // Auto-ranging at the head: the range in use is asked again at each step,
    // up from 30 mW as the thermopile warms to 1.5 W.
    ASSERT_TRUE(on.streamUntil([&] { return on.events.saw("rangeChanged") && on.manager->currentRange() == 1; }));

    // Another head: the sensor change, and the Brain's restart of the link.
    ASSERT_TRUE(on.simulator->plug("pyroelectric-frequency"));
    ASSERT_TRUE(on.untilEvent("sensorChanged"));
    // After a sensor change the manager sends nothing until it is reset, so it is the reset that
    // starts the new dialogue.
    on.manager->powerOffAndOn();
    on.manager->reset();
    ASSERT_TRUE(on.committed());
    EXPECT_EQ(on.manager->headType(), DeviceCommand::headPyroelectricCp);
    // A thermopile leaves this pointer null, so a set one shows that the settings belong to the
    // new head.
    ASSERT_NE(on.manager->settings().pyroThreshold, nullptr);

    // A lost answer: power again and start again, to a fresh commit.
    on.simulator->clearTranscript();
    // Three failures use up the three sendings of EP 20 expected below. The manager then cycles
    // the power and begins again with HRDN 1.
    on.simulator->failNext(3);
    on.manager->sendEp(20);
    ASSERT_TRUE(on.committed());
    EXPECT_TRUE(debug.contains(L"AM comms failure\r\n"));
    const auto power = on.simulator->powerLog();
    // The transcript is kept in a local so that both iterators below belong to the same vector.
    const Texts transcript = on.transcript();
    ASSERT_GE(transcript.size(), 5u);
    EXPECT_EQ(Texts(transcript.begin(), transcript.begin() + 5), (Texts{"EP 20", "EP 20", "EP 20", "HRDN 1", "VE"}));
    // The last two entries of the power log must be off and then on, in that order.
    EXPECT_EQ(std::vector<bool>(power.end() - 2, power.end()), (std::vector<bool>{false, true}));
}

}  // namespace
