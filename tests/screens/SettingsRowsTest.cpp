// The shared settings rows and the graph-type choice, as a reading screen
// sends them.

#include <gtest/gtest.h>

#include <limits>

#include "core/CTimeStamp.h"
#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "platform/LocalTime.h"
#include "screens/GraphTypeSelector.h"
#include "screens/UiManagerBargraphScreenState.h"
#include "ReadingScreenFixture.h"
#include "sensor/WavelengthSetting.h"
#include "tests/sensor/ManagerHarness.h"

namespace {

using lpmtest::FakeSetting;
using lpmtest::ReadingScreenFixture;

// A reading screen that lets the test reach its rows.
class RowsScreen : public UiManagerBargraphScreenState {
public:
    using UiManagerBargraphScreenState::UiManagerBargraphScreenState;
    SettingsRows& rows() { return m_settingsRows; }
};

class SettingsRowsTest : public ReadingScreenFixture {
protected:
    // Reads the newest command list sent under this name. A name that was not sent gives an empty
    // vector, just as an empty list does, so an expectation of {} alone does not prove that the
    // row was sent.
    std::vector<std::wstring> captions(const std::wstring& name) {
        std::vector<std::wstring> result;
        if (auto commands = last<std::vector<Ui::Command>>(name))
            for (const auto& c : *commands) result.push_back(c.caption);
        return result;
    }
};

// Goes through three states of the range row: an automatic choice in the full list, the same
// choice with the automatic entries left out, and a current index outside the list.
TEST_F(SettingsRowsTest, SensorRowsWithAndWithoutAutomaticRanges) {
    FakeSetting average({L"NONE", L"1s", L"3s"}, 0);
    out.answers.settings.average = &average;
    range.set({L"AUTO", L"3W", L"300mW"}, 0);
    auto& screen = show<RowsScreen>();
    EXPECT_EQ(text(L"RangeValue"), L"AUTO");
    EXPECT_EQ(number(L"RangeIndex"), 0);
    EXPECT_EQ(captions(L"RangeCommands"), (std::vector<std::wstring>{L"AUTO", L"3W", L"300mW"}));
    EXPECT_FALSE(*last<bool>(L"IsAverageOn"));
    EXPECT_TRUE(*last<bool>(L"HasAverage"));
    EXPECT_FALSE(*last<bool>(L"HasDiffuser"));
    EXPECT_EQ(text(L"MeasureMode"), L"Power");
    EXPECT_EQ(captions(L"MeasureModeCommands"), (std::vector<std::wstring>{L"Power", L"Energy"}));
    EXPECT_TRUE(*last<bool>(L"HasMultipleMeasureModes"));

    // Without the automatic entries the automatic choice shows no text, and
    // the menu index stays inside the list it is sent with.
    std::vector<Ui::ScreenParamValue> params;
    // With this flag AUTO is dropped from the list, but the setting still stands at index 0, which
    // is AUTO. No remaining entry matches, so the value text is empty and the index falls back to
    // 0.
    screen.rows().addSensorRows(params, true);
    // The rows were only collected in params. Pushing them by hand as a message without a screen
    // name lets text(), number() and last() find them as the newest values.
    sent.push_back({L"", 0, params});
    EXPECT_EQ(text(L"RangeValue"), L"");
    EXPECT_EQ(number(L"RangeIndex"), 0);
    EXPECT_EQ(captions(L"RangeCommands"), (std::vector<std::wstring>{L"3W", L"300mW"}));
    const auto commands = *last<std::vector<Ui::Command>>(L"RangeCommands");
    chooseId(commands.front().commandId);
    // The first command is now 3W, at place 0 of the shortened list but index 1 in the module's
    // setting. The command must carry the module's index; the list place would select AUTO.
    EXPECT_EQ(range.selected, (std::vector<std::uint32_t>{1}));

    // A current index the module got wrong is no crash: no text, index in the list.
    range.set({L"3W"}, 5);
    // A missing average setting still gets a value text, NONE, while HasAverage turns false.
    out.answers.settings.average = nullptr;
    mode.set({2}, 0);
    // The answers are only data until the screen is told of the change; this call makes it read
    // them and send its rows again.
    manager.settingsChanged();
    EXPECT_EQ(text(L"RangeValue"), L"");
    EXPECT_EQ(number(L"RangeIndex"), 0);
    EXPECT_EQ(text(L"AverageValue"), L"NONE");
    EXPECT_FALSE(*last<bool>(L"HasAverage"));
    EXPECT_FALSE(*last<bool>(L"HasMultipleMeasureModes"));
}

// Both editors split a number into a whole part and a fraction part, which are edited separately
// and judged together after each edit.
TEST_F(SettingsRowsTest, PulseLengthAndSyncFrequencyEditors) {
    mode.set({14}, 0);
    // 2.96 rounds to 3.0 at one decimal. The rounding has to come before the split, so that the
    // parts are 3 and 0 and the tenth carries into the whole part.
    out.answers.pfpPulseLength = 2.96;
    auto& screen = show<RowsScreen>();
    EXPECT_TRUE(*last<bool>(L"HasPfpPulseLength"));
    EXPECT_FALSE(*last<bool>(L"HasPowerSyncFreq"));
    EXPECT_EQ(number(L"PfpPulseLengthCurrentNumberBeforeDot"), 3);
    EXPECT_EQ(number(L"PfpPulseLengthCurrentNumberAfterDot"), 0);
    EXPECT_EQ(text(L"PfpPulseLengthValue"), L"3.0S");

    // The accepted pulse lengths run from 0.1 to 10.0, both ends included: 0.0 and 10.1 fail.
    for (auto [whole, tenths, valid] : {std::tuple{0.0, 0.0, false}, {0.0, 1.0, true}, {10.0, 0.0, true},
                                        {10.0, 1.0, false}}) {
        edit(L"PfpPulseLengthCurrentNumberBeforeDot", whole);
        edit(L"PfpPulseLengthCurrentNumberAfterDot", tenths);
        // Read only after both parts are in, since the flag sent after the first edit still pairs
        // the new whole part with the previous tenths.
        EXPECT_EQ(*last<bool>(L"PfpPulseLengthIsValid"), valid) << whole << "." << tenths;
    }
    edit(L"PfpPulseLengthCurrentNumberBeforeDot", 1);
    edit(L"PfpPulseLengthCurrentNumberAfterDot", 5);
    choose(L"PfpPulseLengthCommand");
    // The parts 1 and 5 are joined again as 1 + 5/10 before the module is called.
    EXPECT_EQ(out.calls.back(), "setPfpPulseLength(1.5)");
    EXPECT_EQ(text(L"PfpPulseLengthValue"), L"1.5S");

    // A period the module has not given yet (an infinite frequency) splits as 0.
    mode.set({16}, 0);
    out.answers.powerSyncFrequency = std::numeric_limits<double>::infinity();
    manager.settingsChanged();
    show<RowsScreen>();
    EXPECT_EQ(number(L"PowerSyncFreqCurrentNumberBeforeDot"), 0);
    // Here the second part counts thousandths, so the pairs stand for 4.999, 5.000, 100.000 and
    // 100.001. The limits 5 and 100 are themselves valid.
    for (auto [whole, thousandths, valid] : {std::tuple{4.0, 999.0, false}, {5.0, 0.0, true}, {100.0, 0.0, true},
                                             {100.0, 1.0, false}}) {
        edit(L"PowerSyncFreqCurrentNumberBeforeDot", whole);
        edit(L"PowerSyncFreqCurrentNumberAfterDot", thousandths);
        EXPECT_EQ(*last<bool>(L"PowerSyncFreqIsValid"), valid) << whole << "." << thousandths;
    }
    (void)screen;
}

// Runs edited dates through setDateTime() against a fake clock, then checks when the shown time is
// renewed.
TEST_F(SettingsRowsTest, DateAndTimeOnlyValidValuesReachTheClock) {
    platform::SystemTime start;
    start.year = 2024;
    start.month = 6;
    start.day = 15;
    start.hour = 10;
    start.minute = 20;
    start.second = 45;
    // Stands in for the system clock while it lives: platform::localTime() below reads what this
    // object holds, and setDateTime() writes to it.
    platform::FakeLocalTime clock(start);
    auto& screen = show<RowsScreen>();
    std::vector<Ui::ScreenParamValue> params;
    screen.rows().addDateTimeRows(params);
    sent.push_back({L"", 0, params});
    EXPECT_EQ(number(L"CurrentMonth"), 5);  // 0-based
    EXPECT_EQ(number(L"CurrentYear"), 2024);

    // Months are 0-based here as in the edits, so {2023, 1, 31} is 31 February. 29 February passes
    // in 2000 but not in 1900, which is divisible by 100 and not by 400. The last case, 31 March
    // 2031 at 23:59, holds the highest day, hour and minute allowed.
    struct Case {
        int year, month, day, hour, minute;
        bool set;
    } cases[] = {
        {2023, 1, 31, 10, 0, false}, {2000, 1, 29, 10, 0, true},  {1900, 1, 29, 10, 0, false},
        {2023, 0, 1, 24, 0, false},  {2023, 12, 1, 10, 0, false}, {2023, -1, 1, 10, 0, false},
        {2023, 0, 0, 10, 0, false},  {2023, 0, 1, 10, 60, false}, {2031, 2, 31, 23, 59, true},
    };
    for (const Case& c : cases) {
        // Back to June 2024 before each case, so that a refused date shows as an unchanged clock
        // and not as the result of the case before.
        clock.set(start);
        auto& edits = screen.rows().edits();
        edits.year = c.year;
        edits.month = c.month;
        edits.day = c.day;
        edits.hour = c.hour;
        edits.minute = c.minute;
        screen.rows().setDateTime();
        const platform::SystemTime now = platform::localTime();
        if (c.set) {
            EXPECT_EQ(now.year, c.year);
            // The edit's month is 0-based and the clock's is 1-based, hence the added 1.
            EXPECT_EQ(now.month, c.month + 1);
            EXPECT_EQ(now.day, c.day);
        } else {
            EXPECT_EQ(now.year, 2024) << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
            EXPECT_EQ(now.month, 6);
        }
        // The clock's own values go out again either way.
        EXPECT_EQ(number(L"CurrentYear"), now.year);
    }

    // The shown time follows the clock at the next full minute.
    clock.set(start);
    // Starts the wait for the next full minute. The clock stands at 10:20:45, so the timer is due
    // after 15 seconds: not yet at 14000 ms, but at 15000 ms.
    screen.rows().refreshDateTime();
    const std::size_t from = sent.size();
    tick.advance(14000);
    out.fireDueTimers();
    EXPECT_EQ(countSent(L"DateTimeValue", from), 0);
    tick.advance(1000);
    // The tick drives the timers and the clock gives the time, and they advance separately. The
    // clock has to reach 10:21:00 before the timer fires, or the row would still show minute 20.
    clock.advanceMs(15000);
    out.fireDueTimers();
    EXPECT_EQ(countSent(L"DateTimeValue", from), 1);
    EXPECT_EQ(number(L"CurrentMinute"), 21);
}

// Levels are stored only when low, medium and high strictly rise; equal neighbours are refused as
// a whole.
TEST_F(SettingsRowsTest, ReadingLevelsMustRise) {
    ConfigurationManager::setReadingLevels(30, 60, 90);
    auto& screen = show<RowsScreen>();
    std::vector<Ui::ScreenParamValue> params;
    screen.rows().addReadingLevelRows(params);
    sent.push_back({L"", 0, params});
    EXPECT_EQ(text(L"MedLevelValue"), L"60%");
    // The low level may go up to one below the medium level: 60 - 1 = 59.
    EXPECT_EQ(number(L"LowReadingMaxLevel"), 59);
    // An edit changes only the pending value; the SetReadingLevels command is what tries to store
    // it.
    edit(L"HighReadingLevel", 60);
    choose(L"SetReadingLevels");
    ConfigurationManager::ReadingLevels levels;
    ConfigurationManager::readingLevels(levels);
    EXPECT_EQ(levels.high, 90u) << "30/60/60 is not stored";
    edit(L"HighReadingLevel", 80);
    choose(L"SetReadingLevels");
    ConfigurationManager::readingLevels(levels);
    EXPECT_EQ(levels.high, 80u);
    EXPECT_EQ(text(L"HighLevelValue"), L"80%");
}

TEST_F(SettingsRowsTest, GraphTypesOfferedByModeFeatureSetAndPosition) {
    // The mode picks the family of types, and the edition and position support widen or narrow it.
    // In mode 5, edition 2 adds Stability and position support adds Absolute Position,
    // independently of each other. Mode 4 offers nothing at edition 0, which is the empty-list
    // case.
    struct Case {
        std::uint32_t mode;
        std::uint16_t edition;
        bool position;
        std::vector<std::wstring> offered;
    } cases[] = {
        {2, 2, false, {L"Bargraph", L"Needle", L"Line", L"Statistics", L"Pass/Fail", L"Pulse Chart"}},
        {2, 0, false, {L"Bargraph", L"Needle"}},
        {5, 2, true, {L"Position", L"Absolute Position", L"Stability"}},
        {5, 2, false, {L"Position", L"Stability"}},
        {5, 0, true, {L"Position", L"Absolute Position"}},
        {5, 0, false, {L"Position"}},
        {4, 2, false, {L"Exposure"}},
        {4, 0, false, {}},
        {10, 0, false, {L"Dosage"}},
    };
    for (const Case& c : cases) {
        mode.set({c.mode}, 0);
        setEdition(c.edition);
        out.answers.hasPosition = c.position;
        // The screen is shown anew for each case after mode, edition and position are set, so its
        // rows are built from these values.
        show<RowsScreen>();
        EXPECT_EQ(captions(L"GraphTypeCommands"), c.offered) << c.mode << " " << c.edition << " " << c.position;
        // One offered type, or none, leaves nothing to choose between, so the flag is false for
        // both.
        EXPECT_EQ(*last<bool>(L"HasMultipleGraphTypes"), c.offered.size() > 1);
        if (c.offered.empty()) {
            EXPECT_EQ(text(L"GraphTypeValue"), L"");
        }
    }
}

// Follows a choice from the list into the stored screen, first with screen switching and then
// without it.
TEST_F(SettingsRowsTest, ChoosingAGraphType) {
    ConfigurationManager::setMeasurementScreen(ReadingScreen::barGraph);
    show<RowsScreen>();
    EXPECT_EQ(text(L"GraphTypeValue"), L"Bargraph");
    // Statistics: stored, and the numeric screen replaces this one.
    const auto commands = *last<std::vector<Ui::Command>>(L"GraphTypeCommands");
    // Empties the call log so that front() below is the first call caused by the choice: the
    // measurement is stopped.
    out.takeCalls();
    chooseId(commands[3].commandId);
    EXPECT_EQ(ConfigurationManager::measurementScreen(), ReadingScreen::numeric);
    EXPECT_EQ(sent.back().screen, L"Numeric");
    EXPECT_EQ(out.calls.front(), "stopMeasurement");

    // Without screen switching only the row changes.
    auto& screen = show<RowsScreen>();
    // This selector is separate from the one behind the screen's own rows. Its parameters are sent
    // by hand, and the commands read below are its own because they are the newest list of that
    // name.
    GraphTypeSelector selector(screen, false);
    std::vector<Ui::ScreenParamValue> params;
    selector.addParams(params);
    sent.push_back({L"", 0, params});
    const auto rows = *last<std::vector<Ui::Command>>(L"GraphTypeCommands");
    chooseId(rows[1].commandId);
    EXPECT_EQ(ConfigurationManager::measurementScreen(), ReadingScreen::needle);
    EXPECT_EQ(number(L"GraphTypeIndex"), 1);
    EXPECT_EQ(text(L"GraphTypeValue"), L"Needle");
    EXPECT_EQ(sent.back().screen, L"");

    // The stored position screen picks the row in the tracking mode.
    mode.set({5}, 0);
    // Absolute Position is offered only with position support, so without this the stored screen
    // would have no row to match.
    out.answers.hasPosition = true;
    ConfigurationManager::setPositionScreen(ReadingScreen::absolutePosition);
    params.clear();
    selector.addParams(params);
    sent.push_back({L"", 0, params});
    EXPECT_EQ(text(L"GraphTypeValue"), L"Absolute Position");
    // Exposure and dosage rows store nothing.
    mode.set({4}, 0);
    params.clear();
    selector.addParams(params);
    sent.push_back({L"", 0, params});
    const std::size_t from = sent.size();
    chooseId(last<std::vector<Ui::Command>>(L"GraphTypeCommands")->front().commandId);
    // An unchanged message count shows that the choice did not even send the row again.
    EXPECT_EQ(sent.size(), from);
}

// Covers a head whose wavelength may be any value in a range, next to a list of stored laser
// entries.
TEST_F(SettingsRowsTest, ContinuousWavelengthsAndTheLaserRow) {
    ScriptedHead head({});
    // Discards what was sent while the head was set up, so that the later checks concern only what
    // the choices here send.
    head.sent();
    // The text gives the range 400 to 1100, the current entry as a 1-based number, then the
    // entries. Number 2 is therefore LaserIndex 1, and NONE becomes wavelength 0 in the list.
    const auto laser = WavelengthSetting::create(head.manager, "*CONTINUOUS 400 1100 2 532 NONE 1064");
    ASSERT_TRUE(laser && laser->continuousRange());
    out.answers.settings.wavelength = laser.get();
    auto& screen = show<RowsScreen>();
    EXPECT_TRUE(*last<bool>(L"CanModifyWavelength"));
    EXPECT_EQ(*last<boost::container::vector<double>>(L"Wavelengths"),
              (boost::container::vector<double>{532, 0, 1064}));
    EXPECT_EQ(number(L"MinWavelength"), 400);
    EXPECT_EQ(text(L"WavelengthRangeMessage"), L"Spectral range is 400 to 1100");
    EXPECT_EQ(number(L"LaserIndex"), 1);
    EXPECT_EQ(number(L"CurrentModifyWavelength"), 0) << "a defined start, and a valid one";

    // An entry without wavelength can only be given one, not chosen.
    edit(L"LaserIndex", 1);
    EXPECT_FALSE(*last<bool>(L"LaserIndexIsSelectable"));
    edit(L"LaserIndex", 2);
    EXPECT_TRUE(*last<bool>(L"LaserIndexIsSelectable"));

    // Both ends of the range are valid and 1100.5 is just outside. 0 passes although it lies below
    // 400, which is why the editor can start at 0 on an entry without a wavelength.
    for (auto [value, valid] : {std::pair{300.0, false}, {400.0, true}, {1100.0, true}, {1100.5, false}, {0.0, true}}) {
        edit(L"CurrentModifyWavelength", value);
        EXPECT_EQ(*last<bool>(L"ModifyWavelengthIsValid"), valid) << value;
    }
    // The command checks the value again by itself: choosing it with 300 entered must leave the
    // head without a request.
    edit(L"CurrentModifyWavelength", 300);
    choose(L"ModifyWavelength");
    EXPECT_TRUE(head.sent().empty()) << "an invalid wavelength is not sent";
    edit(L"CurrentModifyWavelength", 808);
    choose(L"ModifyWavelength");
    EXPECT_FALSE(head.sent().empty());

    std::vector<Ui::ScreenParamValue> params;
    screen.rows().addHelpTexts(params);
    sent.push_back({L"", 0, params});
    EXPECT_EQ(text(L"LaserHelp"), L"Set to wavelength of laser. Use Modify if laser's wavelength is not listed.");
    // The setting is a local of this test and ends before the fixture that holds the pointer, so
    // the pointer is cleared first.
    out.answers.settings.wavelength = nullptr;
}

// Choosing an entry without a wavelength from the list: the module is
// asked (and refuses), and the list's row goes back to the entry in force,
// which the row beside it names, rather than staying on the empty entry.
TEST_F(SettingsRowsTest, AnEntryWithoutAWavelengthLeavesTheListOnTheEntryInForce) {
    ScriptedHead head({});
    head.sent();
    // Entry number 1 is in force, so the list stands at index 0 with 1064. Indices 3 and 4 are the
    // entries without a wavelength.
    const auto laser = WavelengthSetting::create(head.manager, "*CONTINUOUS 190 20000 1 1064 10.6 532 NONE NONE");
    out.answers.settings.wavelength = laser.get();
    show<RowsScreen>();
    EXPECT_EQ(text(L"LaserValue"), L"1064");
    edit(L"LaserIndex", 3);  // the menu's bar on the first NONE
    chooseId(last<std::vector<Ui::Command>>(L"LaserCommands")->at(3).commandId);
    EXPECT_FALSE(head.sent().empty());
    // The edit had moved the bar to 3; the refused choice sends it back to 0, and with it the
    // selectable flag turns true again.
    EXPECT_EQ(number(L"LaserIndex"), 0);
    EXPECT_TRUE(*last<bool>(L"LaserIndexIsSelectable"));
    // A real entry is left to the module's answer.
    const std::size_t from = sent.size();
    chooseId(last<std::vector<Ui::Command>>(L"LaserCommands")->at(2).commandId);
    // Index 2 is 532, a real wavelength. The row is not moved at the choice, because the entry in
    // force changes only when the module confirms it.
    EXPECT_EQ(countSent(L"LaserIndex", from), 0);
    out.answers.settings.wavelength = nullptr;
}

}  // namespace
