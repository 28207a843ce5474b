// The log screens over a recording Brain: the log settings and what Start
// stores, the logging variants of the reading screens and their summary,
// the log files with their header values, and the viewer's pages.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "platform/Paths.h"
#include "screens/UiManagerLogSettingsScreenState.h"
#include "support/LpmProcess.h"

namespace {

using screentest::ScreenFixture;
using screentest::Sent;

// The folder as the Brain reports it. The settings screen shows only the file's own name, while
// the summary after a log gives the whole path, so tests use this constant to build the full one.
const std::wstring folder = L"\\Removable Disk\\Log Files";

std::wstring text(const Sent& s, const wchar_t* name) { return s.get<Ui::UiString>(name).text(); }
// A message may carry a name twice: the UI takes the later value.
std::wstring lastText(const Sent& s, const wchar_t* name) {
    // Walks the parameters from the back, so the first match is the value that stays on the
    // display.
    for (auto it = s.params.rbegin(); it != s.params.rend(); ++it)
        if (*it->name == name) return std::get<Ui::UiString>(it->value).text();
    // A placeholder rather than an exception: a missing name makes the comparison fail with a
    // readable value.
    return L"<none>";
}
std::uint32_t commandOf(const Sent& s, const wchar_t* name) { return s.get<Ui::Command>(name).commandId; }

class LogScreens : public ScreenFixture {
protected:
    // Sets up a Brain on which logging works: a drive, a next file name, free space and a log that
    // starts. Tests change single answers, mostly before they request a screen, because the screen
    // asks for them when it is shown.
    LogScreens() {
        setModes({2});
        setEdition(2);
        out.answers.logFolder = out.answers.nextLogFileName = true;
        out.answers.logFolderText = folder;
        out.answers.nextLogFileNameText = folder + L"\\123456_07.txt";
        // 2 to the power of 30 bytes, which the settings screen shows as "Free space: 1GB".
        out.answers.diskFreeSpace = 1ull << 30;
        out.answers.startLogging = true;
    }
    // The value of the last parameter of that name sent.
    const Sent& lastWith(const wchar_t* name) const {
        // Returns the whole newest message that carries the name, so callers can also check its
        // sequence or its other parameters.
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->find(name)) return *it;
        // ADD_FAILURE does not end the test, so a reference to something that outlives the call is
        // still needed; an empty static message serves.
        static const Sent none;
        ADD_FAILURE() << "never sent: " << std::string(name, name + std::wcslen(name));
        return none;
    }
    // Writes back a bound number as the UI does.
    void edit(const wchar_t* name, double value) {
        const Ui::ScreenParamValue* p = lastWith(name).find(name);
        // The token comes from the newest message that carries the field, and a zero token is
        // refused because the reply needs one to name the bound value. A failed ASSERT leaves only
        // this helper; the calling test goes on.
        ASSERT_TRUE(p && p->changeToken != 0);
        reply<FromUiModule::ScreenParamChanged>(std::nullopt, value, p->changeToken);
    }
    // Takes the list from the last full screen, not from later parameter updates. An index past
    // its end throws from at() rather than choosing something else.
    void chooseFrom(const wchar_t* list, std::size_t i) {
        choose(lastScreen().get<std::vector<Ui::Command>>(list).at(i).commandId);
    }
    // Counts since sent was last cleared, so a test with several rounds must clear it or expect a
    // growing number.
    std::size_t overlays(const std::wstring& name) const {
        std::size_t n = 0;
        for (const Sent& s : sent) n += s.kind == "SetOverlayView" && s.screen == name;
        return n;
    }
    // Compares the whole recorded text, argument included: "stopLogging(1)" and "stopLogging(2)"
    // are counted apart.
    std::size_t calls(const std::string& call) const {
        return static_cast<std::size_t>(std::count(out.calls.begin(), out.calls.end(), call));
    }
};

}  // namespace

TEST(LogSettingsScreen, FreeSpaceTexts) {
    // Units change at 1024, so 1023 is still given in bytes. 1,610,612,736 is 1.5 times 2^30 and
    // keeps its decimal, while the largest 64-bit value, one short of 2^64, rounds up to 16EB. The
    // leading space is part of the text.
    const std::pair<std::uint64_t, const wchar_t*> cases[] = {
        {0, L" 0 bytes"},
        {512, L" 512 bytes"},
        {1023, L" 1023 bytes"},
        {1024, L" 1KB"},
        {524'288, L" 512KB"},
        {1'610'612'736, L" 1.5GB"},
        {1ull << 50, L" 1PB"},  // beyond the device's table
        {~0ull, L" 16EB"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(UiManagerLogSettingsScreenState::freeSpaceText(bytes), expected) << bytes;
}

TEST_F(LogScreens, WithoutADriveTheSettingsAreNotShownAndAnOverlaySaysSo) {
    out.answers.logFolder = out.answers.nextLogFileName = false;
    for (const wchar_t* screen : {L"LogSettings", L"LogFiles"}) {
        // Cleared for each screen so that a size of exactly one proves that no SetScreen went out
        // beside the overlay.
        sent.clear();
        request(screen);
        ASSERT_EQ(sent.size(), 1u) << "only the overlay";
        EXPECT_EQ(sent[0].kind, "SetOverlayView");
        EXPECT_EQ(sent[0].screen, L"LogDiskOnKeyDisconnected");
    }
}

TEST_F(LogScreens, TheSettingsShowTheStoredRecord) {
    // The zeros check that a stored record is shown as it is: a duration of nothing stays
    // 000:00:00 here, and is replaced only when the user sets it.
    LogSettings stored;
    stored.stopMode = LogSettings::stopAfterReadings;
    stored.storageRate = LogSettings::storeAverage;
    stored.storeAllReadings = 0;  // read as every reading
    stored.numberOfReadings = 0;
    stored.duration = 0;
    stored.interval = 0;
    out.answers.logSettings = stored;
    request(L"LogSettings");
    const Sent s = lastScreen();
    EXPECT_EQ(s.screen, L"LogSettings");
    EXPECT_EQ(text(s, L"LogFileName"), L"File name: 123456_07.txt");
    EXPECT_EQ(text(s, L"DiskFreeSpace"), L"Free space: 1GB");
    EXPECT_EQ(text(s, L"StopModeValue"), L"After Measurements");
    // The duration has three digits for its hours and the interval two.
    EXPECT_EQ(text(s, L"DurationValue"), L"000:00:00");
    EXPECT_EQ(text(s, L"IntervalValue"), L"00:00:00");
    EXPECT_EQ(text(s, L"NumberOfReadingsValue"), L"0");
    EXPECT_EQ(text(s, L"StoreAllReadingsValue"), L"Every Reading");
    EXPECT_EQ(s.get<double>(L"StoreAllReadingsSelectedIndex"), 0.0);
    EXPECT_EQ(text(s, L"StorageRateValue"), L"Average");
    // Only the editor that belongs to the stop mode is visible: the record stops after a number of
    // readings, so the duration is hidden.
    EXPECT_FALSE(s.get<bool>(L"IsDurationModeVisible"));
    EXPECT_TRUE(s.get<bool>(L"IsMeasurementModeVisible"));
    EXPECT_EQ(s.get<Ui::Command>(L"StartStopCommand").caption, L"Start");
    EXPECT_EQ(s.get<std::vector<Ui::Command>>(L"StoreAllReadingsCommands").at(2).caption, L"1 of 10 Readings");

    // Start with the average kept stores it again.
    choose(commandOf(s, L"StartStopCommand"));
    // Start writes the record to the place it was read from, so this fails if the choice of
    // Average is lost between showing and storing.
    EXPECT_EQ(out.answers.logSettings.storageRate, LogSettings::storeAverage);
}

TEST_F(LogScreens, TheEditsAreCheckedWhenTheyAreSet) {
    // Writing a field back does not correct it; the check runs when the matching Set command is
    // chosen. All three parts of a time are written to zero so that no earlier value is left in
    // the sum.
    request(L"LogSettings");
    // A duration of nothing becomes a minute.
    for (const wchar_t* field : {L"DurationCurrentHour", L"DurationCurrentMinute", L"DurationCurrentSecond"})
        edit(field, 0);
    choose(commandOf(lastScreen(), L"SetDurationTime"));
    EXPECT_EQ(text(last(), L"DurationValue"), L"000:01:00");
    // An interval longer than the duration becomes a second; none disables the store-by choice.
    edit(L"IntervalCurrentMinute", 2);
    // Two minutes are 120 s against the 60 s accepted above, so this step depends on the duration
    // having been set first.
    choose(commandOf(lastScreen(), L"SetIntervalTime"));
    EXPECT_EQ(text(last(), L"IntervalValue"), L"00:00:01");
    EXPECT_TRUE(last().get<bool>(L"IsStorageRateEnabled"));
    for (const wchar_t* field : {L"IntervalCurrentHour", L"IntervalCurrentMinute", L"IntervalCurrentSecond"})
        edit(field, 0);
    choose(commandOf(lastScreen(), L"SetIntervalTime"));
    EXPECT_EQ(text(last(), L"IntervalValue"), L"00:00:00");
    EXPECT_FALSE(last().get<bool>(L"IsStorageRateEnabled"));
    // Readings stop at a million.
    edit(L"NumberOfReadingsCurrentValue", 2'000'000);
    choose(commandOf(lastScreen(), L"SetNumberOfReadings"));
    EXPECT_EQ(text(last(), L"NumberOfReadingsValue"), L"1000000");
    // The edits keep the screen's sequence.
    EXPECT_EQ(last().sequence, lastScreen().sequence);
}

// The editors write every step back: Cancel brings back what was accepted, also for Start.
TEST_F(LogScreens, ACancelledEditLeavesTheAcceptedValues) {
    request(L"LogSettings");
    // The second stop mode is the one that stores a duration; under the other modes Start would
    // store 0 and the check at the end would prove nothing.
    chooseFrom(L"StopModeCommands", 1);
    edit(L"DurationCurrentHour", 1);
    edit(L"DurationCurrentMinute", 2);
    edit(L"DurationCurrentSecond", 5);
    choose(commandOf(lastScreen(), L"SetDurationTime"));
    edit(L"NumberOfReadingsCurrentValue", 250);
    choose(commandOf(lastScreen(), L"SetNumberOfReadings"));

    // These three are written back but never confirmed with a Set command. A single Cancel must
    // undo them all, and the interval, never accepted in this test, returns to its initial 0.
    edit(L"DurationCurrentHour", 7);
    edit(L"IntervalCurrentSecond", 30);
    edit(L"NumberOfReadingsCurrentValue", 900);
    choose(commandOf(lastScreen(), L"OnCancelEdit"));
    EXPECT_EQ(text(last(), L"DurationValue"), L"001:02:05");
    EXPECT_EQ(last().get<double>(L"DurationCurrentHour"), 1);
    EXPECT_EQ(last().get<double>(L"IntervalCurrentSecond"), 0);
    EXPECT_EQ(last().get<double>(L"NumberOfReadingsCurrentValue"), 250);
    EXPECT_EQ(last().sequence, lastScreen().sequence);

    choose(commandOf(lastScreen(), L"StartStopCommand"));
    // 1 h 2 min 5 s is 3600 + 120 + 5 = 3725 s. Had the cancelled 7 hours survived, it would be
    // 25325.
    EXPECT_EQ(out.answers.logSettings.duration, 3725u);
    EXPECT_EQ(out.answers.logSettings.interval, 0u);
}

// What Start stores for each stop mode, from the choices on the screen.
TEST_F(LogScreens, StartStoresTheRecordOfTheStopMode) {
    struct Case {
        int stopMode;
        std::size_t storeChoice;  // of 1, 3, 10, 30, ...
        double intervalSeconds;
        std::size_t storageRate;
        std::uint32_t storeMode, storeAllReadings, duration, interval, numberOfReadings, rate;
    };
    // Values that do not belong to the stop mode are stored as 0, though every round enters them
    // all. In mode 1 the interval decides: 0 s stores every reading, 5 s stores per interval, and
    // the store choice is ignored. In modes 0 and 2 the store choice decides: index 0 stores every
    // reading, index 2 gives 10 and index 3 gives 30.
    const Case cases[] = {
        {0, 0, 5, 0, LogSettings::storeEveryReading, 1, 0, 0, 0, LogSettings::storeSample},
        {0, 2, 5, 1, LogSettings::storeEveryNth, 10, 0, 0, 0, LogSettings::storeAverage},
        {1, 2, 0, 0, LogSettings::storeEveryReading, 0, 3725, 0, 0, LogSettings::storeSample},
        {1, 2, 5, 1, LogSettings::storePerInterval, 0, 3725, 5, 0, LogSettings::storeAverage},
        {2, 3, 5, 0, LogSettings::storeEveryNth, 30, 0, 0, 250, LogSettings::storeSample},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopMode);
        // The record stored by the previous round is what this request reads back, so each round
        // sets every field again instead of relying on defaults.
        request(L"LogSettings");
        chooseFrom(L"StopModeCommands", static_cast<std::size_t>(c.stopMode));
        chooseFrom(L"StoreAllReadingsCommands", c.storeChoice);
        chooseFrom(L"StorageRateCommands", c.storageRate);
        edit(L"DurationCurrentHour", 1);
        edit(L"DurationCurrentMinute", 2);
        edit(L"DurationCurrentSecond", 5);
        edit(L"IntervalCurrentSecond", c.intervalSeconds);
        edit(L"NumberOfReadingsCurrentValue", 250);
        // No Set command was chosen before this: Start takes the fields as they were last written
        // back, and only Cancel drops them.
        choose(commandOf(lastScreen(), L"StartStopCommand"));
        const LogSettings& r = out.answers.logSettings;
        EXPECT_EQ(r.stopMode, static_cast<std::uint32_t>(c.stopMode));
        EXPECT_EQ(r.storeMode, c.storeMode);
        EXPECT_EQ(r.storeAllReadings, c.storeAllReadings);
        EXPECT_EQ(r.duration, c.duration);
        EXPECT_EQ(r.interval, c.interval);
        EXPECT_EQ(r.numberOfReadings, c.numberOfReadings);
        EXPECT_EQ(r.storageRate, c.rate);
        EXPECT_EQ(shown(), L"LogBarChart");
    }
}

TEST_F(LogScreens, StartChoosesTheLoggingScreenOfTheModeOrDoesNothing) {
    struct Case {
        std::uint32_t mode;
        std::uint32_t measurementScreen, positionScreen;
        const wchar_t* shown;  // nullptr: the settings stay
    };
    // In mode 5 the position screen picks the logging screen, and the measurement screen stays the
    // same in those rows to show that it has no say. In modes 2, 3 and 16 a logging screen is
    // reached with the position screen left at one value.
    const Case cases[] = {
        {2, ReadingScreen::barGraph, 5, L"LogBarChart"},
        {3, ReadingScreen::numeric, 5, L"LogNumeric"},
        {16, ReadingScreen::numeric, 5, L"LogNumeric"},
        {5, ReadingScreen::numeric, ReadingScreen::position, L"LogPosition"},
        {5, ReadingScreen::numeric, ReadingScreen::absolutePosition, L"LogAbsolutePosition"},
        {5, ReadingScreen::numeric, ReadingScreen::stability, L"LogStability"},
        {4, ReadingScreen::numeric, 5, nullptr},  // exposure: no Start
        {6, ReadingScreen::numeric, 5, nullptr},  // a mode without a logging screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode and both screen choices are set in every round, before the request, because
        // they would otherwise carry over from the round before.
        setModes({c.mode});
        ConfigurationManager::setMeasurementScreen(c.measurementScreen);
        ConfigurationManager::setPositionScreen(c.positionScreen);
        request(L"LogSettings");
        const Ui::Command start = lastScreen().get<Ui::Command>(L"StartStopCommand");
        choose(start.commandId);
        if (c.shown) {
            EXPECT_EQ(shown(), c.shown);
            continue;
        }
        EXPECT_EQ(shown(), L"LogSettings");
        // Without Start the key carries the command that stands for none, so choosing it has no
        // effect.
        if (c.mode == 4) {
            EXPECT_EQ(start.commandId, UiManager::State::noCommand);
        }
        // Here the key does have a command: choosing it turns the caption to Stop, yet no other
        // screen follows.
        if (c.mode == 6) {
            EXPECT_EQ(last().get<Ui::Command>(L"StartStopCommand").caption, L"Stop");
        }
    }
}

// The chart screens log on views of their own, and a log started again clears their trace.
TEST_F(LogScreens, TheChartsLogOnTheirOwnViewsAndAStartAgainClearsTheirTrace) {
    struct Case {
        std::uint32_t measurementScreen;
        const wchar_t* shown;
        const wchar_t* ownKey;  // a key of the reading screen's own
        bool clearsTrace;
    };
    const Case cases[] = {
        {ReadingScreen::needle, L"LogNeedle", L"PersistCommand", false},
        {ReadingScreen::lineGraph, L"LogLineGraph", L"DurationCommand", true},
        {ReadingScreen::pulseChart, L"LogPulseChart", L"BinCountCommand", true},
    };
    CChannelsLog::Status final;
    final.state = CChannelsLog::idle;
    // Reports the end from within the stop call, so the summary and its overlay have been sent by
    // the time choose returns. The status is captured by reference and must outlive the callback's
    // use.
    out.onStopLogging = [&](std::uint32_t) { ui->loggingStatusChanged(final); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ConfigurationManager::setMeasurementScreen(c.measurementScreen);
        request(L"LogSettings");
        choose(commandOf(lastScreen(), L"StartStopCommand"));
        ASSERT_EQ(shown(), c.shown);
        const Sent screen = lastScreen();
        EXPECT_NE(screen.find(c.ownKey), nullptr);
        EXPECT_EQ(text(screen, L"AbortExitCaption"), L"Abort");
        // The key keeps its command while its caption changes between Start and Stop, so one id
        // serves for the whole round.
        const std::uint32_t startStop = commandOf(screen, L"StartStopCommand");
        choose(startStop);  // Stop
        EXPECT_EQ(overlays(L"LogFinished"), 1u);
        // Remembers where the restart begins; a ResetDisplay sent when the screen was first shown
        // must not be counted.
        const std::size_t from = sent.size();
        choose(startStop);  // Start again
        std::size_t cleared = 0;
        for (std::size_t i = from; i < sent.size(); ++i) cleared += sent[i].find(L"ResetDisplay") != nullptr;
        EXPECT_EQ(cleared, c.clearsTrace ? 1u : 0u);
        // Leaving ends the log that was started again, and clearing sent afterwards lets the next
        // round expect exactly one LogFinished overlay.
        request(L"MainMenu");
        sent.clear();
    }
}

TEST_F(LogScreens, WithoutFreeSpaceStartDoesNothing) {
    // The drive is still there, only full, so the settings are shown and it is Start that has to
    // refuse. It does so without a message and before anything is stored.
    out.answers.diskFreeSpace = 0;
    request(L"LogSettings");
    const std::size_t before = sent.size();
    choose(commandOf(lastScreen(), L"StartStopCommand"));
    EXPECT_EQ(sent.size(), before);
    EXPECT_EQ(std::count(out.calls.begin(), out.calls.end(), "setLogSettings"), 0);
}

// The logging variant: started at show, the status each second under the
// screen's sequence, Stop shows the summary at once, Start again begins a
// new log, and leaving stops a running log once.
TEST_F(LogScreens, ALogRunsStopsAndStartsAgainOnItsScreen) {
    CChannelsLog::Status final;
    final.state = CChannelsLog::idle;
    final.done = true;
    final.fileName = folder + L"\\123456_07.txt";
    // Overrange readings are not part of count, so the summary's total is 41 + 2 = 43.
    final.statistics.count = 41;
    final.statistics.overrangeCount = 2;
    final.statistics.minimum = 0.25;
    final.statistics.maximum = 1.5;
    final.statistics.mean = 1;
    final.statistics.standardDeviation = 0.125;
    out.answers.readingUnits = L"W";
    out.answers.currentRangeScale.value = 3;
    out.onStopLogging = [&](std::uint32_t) { ui->loggingStatusChanged(final); };
    LogSettings stored;
    stored.stopMode = LogSettings::stopAfterDuration;
    // 90,000 s is 25 hours. The text reads 25:00:00, so the hours run on past a day.
    stored.duration = 90'000;
    out.answers.logSettings = stored;
    request(L"LogSettings");
    choose(commandOf(lastScreen(), L"StartStopCommand"));
    ASSERT_EQ(shown(), L"LogBarChart");
    EXPECT_EQ(calls("startLogging"), 1u);
    const Sent screen = lastScreen();
    EXPECT_EQ(text(screen, L"StopMode"), L"After 25:00:00");
    EXPECT_EQ(text(screen, L"AbortExitCaption"), L"Abort");
    const std::uint32_t startStop = commandOf(screen, L"StartStopCommand");

    CChannelsLog::Status running;
    running.state = CChannelsLog::logging;
    // Elapsed time is in microseconds: 3,725,000,000 is 3725 s, shown as 001:02:05.
    running.elapsed = 3'725'000'000;
    running.statistics.count = 10;
    running.statistics.overrangeCount = 1;
    ui->loggingStatusChanged(running);
    EXPECT_EQ(text(last(), L"ElapsedTime"), L"001:02:05");
    EXPECT_EQ(text(last(), L"Readings"), L"11");
    EXPECT_EQ(last().sequence, screen.sequence) << "a key on its way still counts";

    choose(startStop);  // Stop
    // The Stop key passes 1 and leaving the screen passes 2, which is how the checks tell the two
    // ways of ending a log apart.
    EXPECT_EQ(calls("stopLogging(1)"), 1u);
    EXPECT_EQ(calls("stopMeasurement"), 1u);
    EXPECT_EQ(overlays(L"LogFinished"), 1u);
    const Sent summary = lastWith(L"LoggedToFile");
    EXPECT_EQ(text(summary, L"LoggedToFile"), L"Logged readings to:\n" + final.fileName);
    EXPECT_EQ(text(summary, L"TotalReadings"), L"Total readings: 43");
    EXPECT_EQ(text(summary, L"OverValue"), L"Number of overrange: 2");
    EXPECT_EQ(text(summary, L"MinValue"), L"0.250W");
    EXPECT_EQ(text(summary, L"MaxValue"), L"1.500W");
    EXPECT_FALSE(summary.get<bool>(L"DiskFullError"));
    EXPECT_EQ(text(summary, L"AbortExitCaption"), L"Exit");
    // Only the caption changes. A new command id would make the key kept in startStop useless for
    // the restart below.
    EXPECT_EQ(summary.get<Ui::Command>(L"StartStopCommand"), Ui::Command(L"Start", startStop));

    // Start again: a new log, the measurement and the graph afresh.
    out.calls.clear();
    choose(startStop);
    // The whole list is compared, so the order counts and nothing else may be called: the log is
    // started before the measurement.
    EXPECT_EQ(out.calls, (std::vector<std::string>{"startLogging", "startMeasurement(1)"}));
    EXPECT_EQ(lastWith(L"GraphicReading").get<double>(L"GraphicReading"), 0.0);
    EXPECT_EQ(text(lastWith(L"ElapsedTime"), L"ElapsedTime"), L"000:00:00");
    EXPECT_EQ(text(lastWith(L"Readings"), L"Readings"), L"0");
    EXPECT_EQ(text(lastWith(L"AbortExitCaption"), L"AbortExitCaption"), L"Abort");

    // Leaving while it runs stops it once, discarding it; the final report changes nothing.
    out.calls.clear();
    // The stop on leaving also triggers the final report through the callback, so the count is
    // taken first to show that no second summary appears.
    const std::size_t overlaysBefore = overlays(L"LogFinished");
    request(L"MainMenu");
    EXPECT_EQ(calls("stopLogging(2)"), 1u);
    EXPECT_EQ(calls("stopLogging(1)"), 0u);
    EXPECT_EQ(overlays(L"LogFinished"), overlaysBefore);
}

TEST_F(LogScreens, LeavingAfterTheEndStopsNothing) {
    request(L"LogSettings");
    chooseFrom(L"StopModeCommands", 0);
    out.answers.logSettings.stopMode = 0;
    choose(commandOf(lastScreen(), L"StartStopCommand"));
    CChannelsLog::Status ended;  // the Brain ended it: the drive ran full
    // Nothing else is set: apart from the full drive, a default status already counts as the end
    // of the log.
    ended.driveFull = true;
    ui->loggingStatusChanged(ended);
    EXPECT_TRUE(lastWith(L"DiskFullError").get<bool>(L"DiskFullError"));
    EXPECT_EQ(overlays(L"LogFinished"), 1u);
    out.calls.clear();
    request(L"MainMenu");
    // The end was reported by the Brain, so the screen must remember that no log is running any
    // more.
    EXPECT_EQ(calls("stopLogging(2)"), 0u);
}

TEST_F(LogScreens, AnEndWithoutTheDriveOrAFileItCannotStartSaySo) {
    request(L"LogSettings");
    choose(commandOf(lastScreen(), L"StartStopCommand"));
    CChannelsLog::Status removed;
    removed.driveRemoved = true;
    ui->loggingStatusChanged(removed);
    EXPECT_EQ(overlays(L"LogDiskOnKeyDisconnected"), 1u);
    // A removed drive gets its own overlay in place of the summary, not in addition to it.
    EXPECT_EQ(overlays(L"LogFinished"), 0u);

    // A log that cannot start: the overlay over the view that was current,
    // and leaving still stops the log.
    request(L"LogSettings");
    // Changed only after the settings are shown, so the refusal comes at Start and not from a
    // missing drive when the screen is requested.
    out.answers.startLogging = false;
    const std::size_t screens = std::count_if(sent.begin(), sent.end(), [](const Sent& s) { return s.kind == "SetScreen"; });
    choose(commandOf(lastScreen(), L"StartStopCommand"));
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const Sent& s) { return s.kind == "SetScreen"; }),
              static_cast<long>(screens));
    // Two, because the overlay from the removed drive above is still in sent.
    EXPECT_EQ(overlays(L"LogDiskOnKeyDisconnected"), 2u);
    out.calls.clear();
    request(L"MainMenu");
    EXPECT_EQ(calls("stopLogging(2)"), 1u);
}

namespace {

// Log files on a drive of the test's own.
class LogFileScreens : public LogScreens {
protected:
    // Points the platform at a temporary folder before any screen reads a file. m_data is declared
    // last in the class but, as a member, is built before this body runs.
    LogFileScreens() {
        platform::setDataFolder(m_data.path());
        std::filesystem::create_directories(logs());
    }
    // Where the removable disk's log folder lies under the data folder; the screens read the files
    // written here, while the Brain's answers only supply names.
    std::filesystem::path logs() const { return m_data.path() / "removable-disk" / "Log Files"; }
    void write(const std::string& name, const std::string& text) {
        // Binary keeps the \r\n line ends as written on every platform. Opening also empties an
        // existing file, so writing a name twice replaces its content.
        std::ofstream(logs() / name, std::ios::binary) << text;
    }
    // The total and the minimum are parameters so that tests can tell files apart. The total is
    // only text: a header may claim 1234 readings with no rows behind it.
    static std::string header(const std::string& total, const std::string& minimum = "1.000mW") {
        return ";Logged:03/05/2024 at 12:30:15\r\n;Settings:Measuring:Track\r\n;Channel A:Statistics\r\n;Min:" + minimum +
               "\r\n;Max:3.000mW\r\n;Average:2.000mW\r\n;Std.Dev.:1.000mW\r\n;Overrange:1\r\n;Total:" + total +
               "\r\n;Duration:000:00:03\r\n;--------------------\r\n\r\n\r\n";
    }
    // Row i has the timestamp i.000000 and every row the same reading, so the expected columns are
    // easy to write. The extra fields must match the columns that the title names.
    static std::string log(const std::string& title, int readings, const std::string& fields = "") {
        std::string text = header(std::to_string(readings)) + title;
        for (int i = 0; i < readings; ++i)
            text += "         " + std::to_string(i) + ".000000\t-1.500e-003 \t" + fields + "\r\n";
        return text;
    }
    // Goes through the file list as a user does. The file must exist before the request, and being
    // the only one in the list it is the one that OpenFile opens.
    void openViewer(const std::string& text) {
        write("a_01.txt", text);
        out.answers.logFiles = {L"a_01.txt"};
        request(L"LogFiles");
        choose(commandOf(lastScreen(), L"OpenFile"));
        ASSERT_EQ(shown(), L"LogFileViewer");
    }
    // The page's last SetScreen or SetScreenParams, with the previous-page flag.
    const Sent& page() const { return lastWith(L"Index"); }

    lpmtest::TempFolder m_data;
};

const std::string plainTitle = "    Timestamp    \t Channel A \t\r\n";

}  // namespace

TEST_F(LogFileScreens, TheListAndTheHeaderOfTheSelectedFile) {
    write("a_01.txt", header("1234"));
    write("b_01.txt", header("77", "-1.5uW"));
    // The last name is listed but never written: the list comes from the Brain and the contents
    // from the disk, so the two can disagree.
    out.answers.logFiles = {L"a_01.txt", L"b_01.txt", L"unreadable.txt"};
    request(L"LogFiles");
    const Sent s = lastScreen();
    EXPECT_EQ(s.get<boost::container::vector<Ui::UiString>>(L"Files").size(), 3u);
    EXPECT_EQ(text(s, L"FilesFoundValue"), L"3");
    EXPECT_TRUE(s.get<bool>(L"HasFiles"));
    EXPECT_EQ(text(s, L"NumOfReadingsValue"), L"Logged 1234 Readings");
    EXPECT_EQ(text(s, L"StartValue"), L"03/05/2024 at 12:30:15\r");
    EXPECT_EQ(text(s, L"OverValue"), L"1 Overrange");
    EXPECT_EQ(text(s, L"DurationValue"), L"000:00:03");

    // A move reads the newly selected file, under the screen's sequence;
    // a file read once is not read again while the screen is shown.
    edit(L"SelectedFileIndex", 1);
    EXPECT_EQ(text(last(), L"MinValue"), L"-1.5uW");
    EXPECT_EQ(last().sequence, s.sequence);
    write("a_01.txt", header("9"));
    edit(L"SelectedFileIndex", 0);
    // The file now says 9, so the old 1234 shows that the values come from memory.
    EXPECT_EQ(text(last(), L"NumOfReadingsValue"), L"Logged 1234 Readings");
    // A file that cannot be read has empty values; a selection beyond the list takes its last file.
    edit(L"SelectedFileIndex", 9);
    // Index 9 falls back to 2, the file that does not exist. Its empty total leaves two spaces in
    // the text.
    EXPECT_EQ(text(last(), L"NumOfReadingsValue"), L"Logged  Readings");
    EXPECT_EQ(text(last(), L"MaxValue"), L"");
}

TEST_F(LogFileScreens, AnEmptyFolderHasNothingToOpen) {
    out.answers.logFiles = {};
    request(L"LogFiles");
    const Sent s = lastScreen();
    EXPECT_FALSE(s.get<bool>(L"HasFiles"));
    EXPECT_EQ(text(s, L"FilesFoundValue"), L"0");
    // The header values are left out altogether, not sent as empty texts.
    EXPECT_EQ(s.find(L"MaxValue"), nullptr);
    choose(commandOf(s, L"OpenFile"));
    EXPECT_EQ(shown(), L"LogFiles");
}

TEST_F(LogFileScreens, TheViewerPagesTenReadings) {
    struct Case {
        int readings;
        std::vector<std::wstring> indexes;  // of page 0, then after each Page Down
    };
    // Ten readings fill one page exactly and must not offer an empty second one; 25 make three
    // pages, the last with five.
    const Case cases[] = {
        {0, {L"No data to display"}},
        {10, {L"Readings: 1 to 10"}},
        {25, {L"Readings: 1 to 10", L"Readings: 11 to 20", L"Readings: 21 to 25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readings);
        openViewer(log(plainTitle, c.readings));
        const Sent first = lastScreen();
        const std::uint32_t next = commandOf(first, L"NextPageCommand");
        EXPECT_EQ(lastText(first, L"Total"), c.readings == 0 ? L"Total: 0" : L"Total: " + std::to_wstring(c.readings));
        for (std::size_t i = 0; i < c.indexes.size(); ++i) {
            // The key from the first message works for every page because paging keeps the
            // screen's sequence.
            if (i > 0) choose(next);
            EXPECT_EQ(text(page(), L"Index"), c.indexes[i]);
            EXPECT_EQ(page().get<bool>(L"IsNextPageEnabled"), i + 1 < c.indexes.size());
        }
        // The last page from the first, then ten pages back.
        choose(commandOf(first, L"FirstPageCommand"));
        choose(commandOf(first, L"LastPageCommand"));
        EXPECT_EQ(text(page(), L"Index"), c.indexes.back());
        EXPECT_EQ(page().get<bool>(L"IsPrevPageEnabled"), c.indexes.size() > 1);
        EXPECT_EQ(page().sequence, first.sequence);
    }
}

TEST_F(LogFileScreens, TheViewerShowsTheColumnsTheTitleAnnounces) {
    struct Case {
        std::string title;
        std::string extra;  // fields after the reading
        bool function, position, size;
    };
    // The title line alone decides which columns are sent. A column it does not name is absent
    // from the message, and its placeholder text is filled instead.
    const Case cases[] = {
        {plainTitle, "", false, false, false},
        {"    Timestamp    \t Channel A \t  F(A)      \t\r\n", " 2.000e+000 \t", true, false, false},
        {"    Timestamp    \t Channel A \t A.X       \t  A.Y        \t\r\n", " -1.500e-003 \t 12.3456 \t", false, true,
         false},
        {"    Timestamp    \t Channel A \t A.X       \t  A.Y        \t  A.Size    \t\r\n",
         " 1.000e+00 \t 2.000e+00 \t  ---        \t", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        openViewer(log(c.title, 2, c.extra));
        const Sent s = lastScreen();
        // Each column is one text: its heading, then one line per reading. The file's three-digit
        // exponent is shortened, from -1.500e-003 to -1.500e-03.
        EXPECT_EQ(text(s, L"Measuring"), L"Power\n-1.500e-03\n-1.500e-03\n") << "Track is shown as Power";
        EXPECT_EQ(text(s, L"TimeStamp"), L"Timestamp\n0.000000\n1.000000\n");
        EXPECT_EQ(s.find(L"Function") != nullptr, c.function);
        EXPECT_EQ(text(s, L"FunctionPlaceHolder").empty(), !c.function);
        EXPECT_EQ(s.find(L"PositionX") != nullptr, c.position);
        EXPECT_EQ(text(s, L"PositionPlaceHolder").empty(), !c.position);
        EXPECT_EQ(s.find(L"PositionSize") != nullptr, c.size);
        EXPECT_EQ(text(s, L"SizePlaceHolder").empty(), !c.size);
        if (c.function) {
            EXPECT_EQ(text(s, L"Function"), L"w/Functions\n2.000e+00\n2.000e+00\n");
        }
        if (c.position && !c.size) {
            // Positions are rounded to two decimals: 12.3456 becomes 12.35, and -1.500e-003
            // becomes -0.00 with its sign kept.
            EXPECT_EQ(text(s, L"PositionX"), L"X\n-0.00\n-0.00\n");
            EXPECT_EQ(text(s, L"PositionY"), L"Y\n12.35\n12.35\n");
        }
        if (c.size) {
            // Dashes in place of a number are passed on as they are.
            EXPECT_EQ(text(s, L"PositionSize"), L"Size\n---\n---\n");
        }
    }
}

TEST_F(LogFileScreens, AFileTheViewerCannotOpenShowsNoData) {
    // The name is listed without a file behind it. The viewer still opens and looks as it does for
    // a log without readings.
    out.answers.logFiles = {L"gone.txt"};
    request(L"LogFiles");
    choose(commandOf(lastScreen(), L"OpenFile"));
    const Sent s = lastScreen();
    ASSERT_EQ(s.screen, L"LogFileViewer");
    EXPECT_EQ(text(s, L"Index"), L"No data to display");
    EXPECT_EQ(lastText(s, L"Total"), L"Total: 0");
    // With no pages there is nowhere to go, so neither key may cause even a repeated page message.
    const std::size_t before = sent.size();
    choose(commandOf(s, L"LastPageCommand"));
    choose(commandOf(s, L"SkipFarwardCommand"));
    EXPECT_EQ(sent.size(), before) << "no page moves";
}
