// The dosage and exposure screens: runs started, stopped and ended by their
// stop rules, the totals corrected to the stop point, the stop-method
// choices, and what each screen shows of a run.

#include <gtest/gtest.h>

#include <limits>

#include "ReadingScreenFixture.h"
#include "platform/Debug.h"
#include "screens/UiManagerExposureScreenStates.h"

namespace {

using lpmtest::ReadingScreenFixture;
using Exposure = UiManagerExposureScreenState;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

AmExposureRecord record(std::uint32_t tenths, std::uint32_t pulses, double sum) {
    AmExposureRecord r;
    r.value = sum;
    r.rawValue = sum;
    r.frequency = NaN;
    r.secondCount = tenths;
    r.firstCount = pulses;
    return r;
}

class ExposureScreens : public ReadingScreenFixture {
protected:
    ExposureScreens() {
        mode.set({4, 2}, 0);
        out.answers.activeFunction = 2;
        out.answers.readingUnits = L"J";
    }
    // The Brain reports a new record.
    void update(const AmExposureRecord& r) {
        // Stored before the call, because exposureUpdated passes no record and the screen has to
        // fetch it from the Brain.
        out.answers.exposureTotals = r;
        manager.exposureUpdated();
    }
    std::wstring caption(const std::wstring& name) {
        const auto command = last<Ui::Command>(name);
        return command ? command->caption : L"<unsent>";
    }
};

TEST_F(ExposureScreens, InterpolationToTheStopPoint) {
    struct Case {
        Exposure::StopMethod method;
        std::int32_t limit;
        AmExposureRecord previous, current, expected;
    };
    // In the first case 10 s are 100 tenths, a quarter of the way from 95 to 115. The pulses
    // become 19 + 4 / 4 = 20 and the sum 9.5 + 2 / 4 = 10. In the second, 100 pulses lie half way
    // between 98 and 102, which gives 500 tenths. In the last, two thirds of 2 pulses are 1.33 and
    // count as 1.
    const Case cases[] = {
        {Exposure::timeoutStop, 10, record(95, 19, 9.5), record(115, 23, 11.5), record(100, 20, 10.0)},
        {Exposure::pulsesStop, 100, record(490, 98, 4.9), record(510, 102, 5.1), record(500, 100, 5.0)},
        // Nothing happened between the two: the previous totals at the limit.
        {Exposure::timeoutStop, 10, record(95, 19, 9.5), record(95, 25, 12.0), record(100, 19, 9.5)},
        {Exposure::pulsesStop, 5, record(40, 4, 4.0), record(60, 4, 6.0), record(40, 5, 4.0)},
        // Counts between records are truncated toward zero.
        {Exposure::timeoutStop, 1, record(0, 0, 0.0), record(15, 2, 1.5), record(10, 1, 1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " from " << c.previous.secondCount);
        platform::DebugCapture debug;
        const AmExposureRecord r = Exposure::interpolate(c.previous, c.current, c.method, c.limit);
        EXPECT_EQ(r.secondCount, c.expected.secondCount);
        EXPECT_EQ(r.firstCount, c.expected.firstCount);
        EXPECT_DOUBLE_EQ(r.value, c.expected.value);
        // This line marks a correction in the debug output. The test of the limits below looks for
        // it to tell a corrected stop from a plain one.
        EXPECT_TRUE(debug.contains(L"calculate_proportionality is activate\r\n"));
    }
}

TEST_F(ExposureScreens, ARunEndsAtItsLimitWithTheTotalsCorrectedAndKept) {
    auto& screen = show<Exposure>();
    EXPECT_EQ(sent.back().screen, L"Exposure");
    // Entering the screen also stops and clears whatever sum the module still had. Taking the
    // calls empties the record, so each later check sees only what came after it.
    EXPECT_EQ(out.takeCalls(), (std::vector<std::string>{"startMeasurement(1)", "stopExposure", "resetExposure"}));
    choose(L"Timeout3Command");
    EXPECT_EQ(screen.stopMethod(), Exposure::timeoutStop);
    EXPECT_EQ(text(L"StopMethodCaption"), L"10 Sec");
    choose(L"StartStopCommand");
    EXPECT_EQ(caption(L"StartStopCommand"), L"Stop");
    EXPECT_EQ(out.takeCalls(), std::vector<std::string>{"startExposure"});

    update(record(95, 19, 9.5));
    // The clock shows whole seconds that have passed, so 9.5 s appear as 9 and not as 10.
    EXPECT_EQ(text(L"TimeValue"), L"00:00:09");
    EXPECT_EQ(text(L"PulsesValue"), L"19");
    update(record(115, 23, 11.5));
    // The module's sum is cleared at once. From here on the corrected totals exist only in the
    // screen, which has to keep them.
    EXPECT_EQ(out.takeCalls(), (std::vector<std::string>{"stopExposure", "resetExposure"}));
    EXPECT_EQ(caption(L"StartStopCommand"), L"Start");
    // The limit of 10 s lies a quarter of the way between the last two records, so the screen
    // shows 20 pulses and a sum of 10, not the 23 and 11.5 that were reported.
    EXPECT_EQ(text(L"TimeValue"), L"00:00:10");
    EXPECT_EQ(text(L"PulsesValue"), L"20");
    EXPECT_EQ(text(L"NumericReading"), L"10.00");
    EXPECT_EQ(text(L"ReadingUnits"), L"J");

    // The module's cleared sum does not replace the totals on the screen.
    const std::size_t from = sent.size();
    update(record(0, 0, 0.0));
    out.answers.processedReading = {0, 0.0, 0.0, 0, NaN};
    manager.readingUpdated();
    EXPECT_EQ(countSent(L"TimeValue", from) + countSent(L"NumericReading", from), 0);

    // The next run starts from nothing: its first record past the limit is
    // corrected from zero, not from the last run's totals.
    choose(L"Pulses1Command");
    choose(L"StartStopCommand");
    // Measured from zero, the limit of 1 pulse is half way to this record: 0.2 s, which shows as 0
    // seconds, and a sum of 1.
    update(record(4, 2, 2.0));
    EXPECT_EQ(text(L"PulsesValue"), L"1");
    EXPECT_EQ(text(L"TimeValue"), L"00:00:00");
    EXPECT_EQ(text(L"NumericReading"), L"1.000");
}

TEST_F(ExposureScreens, TheLimitStopsOnlyWhenReachedAndNotWhileThePcRunsTheSum) {
    struct Case {
        const wchar_t* choice;
        AmExposureRecord current;
        bool pcRuns;
        // A record that lands on the limit stops the run with its totals as they are. Only one
        // that passes the limit is corrected back, such as 101 pulses against a limit of 100.
        bool stops;
        bool corrected;
    };
    const Case cases[] = {
        {L"Timeout3Command", record(99, 3, 1.0), false, false, false},
        {L"Timeout3Command", record(105, 3, 1.0), false, true, false},  // 10 whole seconds: reached, not passed
        {L"Pulses7Command", record(30, 100, 1.0), false, true, false},
        {L"Pulses7Command", record(30, 101, 1.0), false, true, true},
        {L"Timeout3Command", record(200, 3, 1.0), true, false, false},
        {L"StopManualCommand", record(100000, 100000, 1.0), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        show<Exposure>();
        choose(c.choice);
        choose(L"StartStopCommand");
        out.answers.exposureStatusFlag = c.pcRuns;
        // Drops the calls made by showing the screen and starting the run, so that a call found
        // after the update can only come from the stop.
        out.takeCalls();
        platform::DebugCapture debug;
        update(c.current);
        EXPECT_EQ(!out.takeCalls().empty(), c.stops);
        EXPECT_EQ(caption(L"StartStopCommand"), c.stops ? L"Start" : L"Stop");
        EXPECT_EQ(debug.contains(L"calculate_proportionality"), c.corrected);
        // The answers outlive the round. A flag left set would keep the next case's run from
        // stopping.
        out.answers.exposureStatusFlag = false;
    }
}

TEST_F(ExposureScreens, StopStartAndResetOfTheExposureScreen) {
    show<Exposure>();
    choose(L"StartStopCommand");
    update(record(50, 10, 0.5));
    choose(L"StartStopCommand");
    EXPECT_EQ(caption(L"StartStopCommand"), L"Start");
    // Stop pauses the run: Start goes on with it.
    choose(L"StartStopCommand");
    out.takeCalls();
    choose(L"ResetCommand");
    // Reset on a running exposure ends the run as well as clearing the sum, so the button goes
    // back to Start.
    EXPECT_EQ(out.takeCalls(), (std::vector<std::string>{"stopExposure", "resetExposure"}));
    EXPECT_EQ(caption(L"StartStopCommand"), L"Start");
    EXPECT_EQ(text(L"TimeValue"), L"00:00:00");
    EXPECT_EQ(text(L"PulsesValue"), L"0");
    EXPECT_EQ(text(L"NumericReading"), L"0.000");

    // Leaving the screen ends a run that is on.
    choose(L"StartStopCommand");
    out.takeCalls();
    show<Exposure>();
    // A new exposure screen begins with startMeasurement, as the run test above shows. A stop as
    // the very first call must therefore come from the screen being left.
    EXPECT_EQ(out.takeCalls().front(), "stopExposure");
}

TEST_F(ExposureScreens, StopMethodChoicesAndPulsesOnlyForHeadsThatCountThem) {
    const std::pair<const wchar_t*, std::vector<std::wstring>> choices[] = {
        // caption, method index, timeout index, pulses index
        {L"Timeout9Command", {L"1 Hour", L"1", L"8", L"0"}},
        {L"Pulses7Command", {L"100 Pulses", L"2", L"0", L"6"}},
        {L"StopManualCommand", {L"Manual", L"0", L"0", L"0"}},
    };
    show<Exposure>();
    EXPECT_TRUE(*last<bool>(L"SupportStopPulsesMethod"));
    EXPECT_EQ(caption(L"Pulses12Command"), L"5000");
    // The indexes count from 0, so the ninth timeout is 8 and the seventh pulse choice 6. A choice
    // sets the index of the other list back to 0. As 0 is also the first entry of a list,
    // StopMethodIndex has to tell which list counts.
    for (const auto& [choice, expected] : choices) {
        choose(choice);
        const std::vector<std::wstring> shown{text(L"StopMethodCaption"),
                                              std::to_wstring(static_cast<int>(number(L"StopMethodIndex"))),
                                              std::to_wstring(static_cast<int>(number(L"StopTimeoutMethodIndex"))),
                                              std::to_wstring(static_cast<int>(number(L"StopPulsesMethodIndex")))};
        EXPECT_EQ(shown, expected);
    }
    out.answers.headType = 5;
    // The screen is shown again so that it takes up the changed head.
    show<Exposure>();
    EXPECT_FALSE(*last<bool>(L"SupportStopPulsesMethod"));
}

class DosageScreen : public ExposureScreens {
protected:
    // Runs after the base constructor, so these modes replace the ones set there.
    DosageScreen() { mode.set({10, 2}, 0); }
};

TEST_F(DosageScreen, ARunStopsAfterOneHour) {
    show<UiManagerDosageScreenState>();
    EXPECT_EQ(sent.back().screen, L"Dosage");
    choose(L"StartStopCommand");
    EXPECT_EQ(caption(L"StartStopCommand"), L"Stop");
    EXPECT_EQ(out.takeCalls(), (std::vector<std::string>{"startMeasurement(1)", "resetExposure", "resetExposure",
                                                         "startExposure"}));
    // 35999 tenths are 59 minutes and 59.9 seconds, the last value below the limit of 36000.
    update(record(35999, 0, 1.0));
    EXPECT_EQ(text(L"TimeValue"), L"00:59:59");
    EXPECT_TRUE(out.takeCalls().empty());
    update(record(36000, 0, 1.0));
    EXPECT_EQ(text(L"TimeValue"), L"01:00:00");
    EXPECT_EQ(caption(L"StartStopCommand"), L"Start");
    // Unlike the exposure screen, this one does not clear the module's sum when the limit ends the
    // run.
    EXPECT_EQ(out.takeCalls(), std::vector<std::string>{"stopExposure"});
    // Stopped, the kept totals stop nothing again.
    update(record(36000, 0, 1.0));
    EXPECT_TRUE(out.takeCalls().empty());

    setEdition(1);
    show<UiManagerDosageScreenState>();
    EXPECT_EQ(sent.back().screen, L"VTDosage");
}

TEST_F(DosageScreen, OverRangeSeenWhileSamplingIsShownAgainAtTheNextStart) {
    show<UiManagerDosageScreenState>();
    // The fourth value is the status. The screen ignores it here because no run has been started.
    out.answers.latestSample = {0, 1.0, 1.0, 2, NaN};
    const std::size_t idle = sent.size();
    manager.sampleReceived();
    EXPECT_EQ(countSent(L"ReadingStatus", idle), 0) << "only while a run samples";

    struct Case {
        std::uint32_t status;
        const wchar_t* text;
        // True for the three over-range statuses, 1 to 3. Saturation and a normal status are shown
        // when they are sampled but not repeated at the next start.
        bool refreshedAtStart;
    };
    const Case cases[] = {{2, L"Over", true}, {1, L"OVER", true}, {3, L"over", true}, {4, L"SAT", false}, {0, L"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        choose(L"StartStopCommand");  // start
        out.answers.latestSample = {0, 1.0, 1.0, c.status, NaN};
        manager.sampleReceived();
        EXPECT_EQ(text(L"ReadingStatus"), c.text);
        choose(L"StartStopCommand");  // stop
        // The clean status is put in place but not announced through sampleReceived. A status sent
        // at the next start therefore stems from what the run before it saw.
        out.answers.latestSample = {0, 1.0, 1.0, 0, NaN};
        const std::size_t from = sent.size();
        choose(L"StartStopCommand");  // start again
        EXPECT_EQ(countSent(L"ReadingStatus", from), c.refreshedAtStart ? 1 : 0);
        // Stops the run, so that the first press of the next round is a start again.
        choose(L"StartStopCommand");
    }
}

}  // namespace
