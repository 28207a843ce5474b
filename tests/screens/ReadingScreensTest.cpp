// The reading screens: texts of a reading by display mode, levels, the
// scale with its zoom, frequency texts, statistics, and which view shows.

#include <gtest/gtest.h>

#include <limits>

#include "core/ConfigurationManager.h"
#include "core/HeadType.h"
#include "core/ReadingScreenCode.h"
#include "platform/Debug.h"
#include "screens/UiManagerBargraphScreenState.h"
#include "screens/UiManagerNumericScreenState.h"
#include "ReadingScreenFixture.h"

namespace {

using lpmtest::ReadingScreenFixture;
using Rule = UiManagerMeasurementScreenState::ReadingExponentRule;
// Used for "no value": no reading, no sample or no dB offset.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class ReadingScreens : public ReadingScreenFixture {};

TEST_F(ReadingScreens, ReadingTextsByDisplayModeAndRule) {
    auto& screen = show<UiManagerBargraphScreenState>();
    // The range is 3 W, so the range exponent means plain watts with three decimals. 9.5 still
    // fits with one digit before the point, while 12 does not and turns into dashes. With
    // atLeastRangeExponent 0.0005 stays in watts and rounds to 0.001, but 4500 may rise to 4.500
    // kW.
    struct Case {
        std::uint32_t mode;
        // In mode 1 a set offset changes the unit from dBm to dB; the value passed in is shown as
        // it is, 1.5 as "1.50".
        double dbOffset;
        double value;
        // Mode 2 shows 0.0123 as 12.30 mW even under rangeExponent, so the rule does not bind
        // there.
        int rule;
        FormattedValue expected;
    } cases[] = {
        {0, NaN, 0.5, Rule::rangeExponent, {L"0.500", L"W"}},
        {0, NaN, 9.5, Rule::rangeExponent, {L"9.500", L"W"}},
        {0, NaN, 12, Rule::rangeExponent, {L"----", L"W"}},
        {0, NaN, 0.0005, Rule::ownExponent, {L"500.0", L"\u00B5W"}},
        {0, NaN, 0.0005, Rule::atLeastRangeExponent, {L"0.001", L"W"}},
        {0, NaN, 4500, Rule::atLeastRangeExponent, {L"4.500", L"kW"}},
        {0, NaN, NaN, Rule::rangeExponent, {L"", L"W"}},
        {0, NaN, 0.34665, Rule::rangeExponent, {L"0.347", L"W"}},
        {3, NaN, 0.5, Rule::rangeExponent, {L"0.500", L"W"}},
        {1, NaN, -3.14159, Rule::rangeExponent, {L"-3.14", L"dBm"}},
        {1, 2.0, 1.5, Rule::rangeExponent, {L"1.50", L"dB"}},
        {2, NaN, 0.0123, Rule::rangeExponent, {L"12.30", L"mW"}},
        {4, NaN, 0.5, Rule::ownExponent, {L"0.500", L""}},
        {5, NaN, 0.5, Rule::rangeExponent, {L"0.500", L"W/cm\u00B2"}},
    };
    for (const Case& c : cases) {
        // formatReading() asks the Brain for the mode and offset at each call, so changing the
        // answers is enough and the manager needs no notice.
        out.answers.activeFunction = c.mode;
        out.answers.dbOffset = c.dbOffset;
        EXPECT_EQ(screen.formatReading(c.value, c.rule), c.expected) << "mode " << c.mode << " value " << c.value;
    }

    // A display mode the Brain should never give: said once per use, shown plain.
    out.answers.activeFunction = 7;
    // Created after the table has run, so the message found below can only come from mode 7.
    platform::DebugCapture debug;
    EXPECT_EQ(screen.formatReading(0.5, Rule::rangeExponent), (FormattedValue{L"0.500", L"W"}));
    EXPECT_EQ(screen.readingPlaceholder(), (FormattedValue{L"-8.888", L"WW"}));
    EXPECT_TRUE(debug.contains(L"readingDisplayMode() failed!"));

    out.answers.activeFunction = 1;
    // The placeholder has the decimals of its mode: two for dBm, three for the linear modes.
    EXPECT_EQ(screen.readingPlaceholder(), (FormattedValue{L"-88.88", L"dBm"}));
    out.answers.activeFunction = 4;
    EXPECT_EQ(screen.readingPlaceholder(), (FormattedValue{L"-8.888", L""}));
}

TEST_F(ReadingScreens, TheFullParameterSetOfAReading) {
    // Set before show(), since the first SetScreen already carries the reading.
    out.answers.processedReading.value = 0.5;
    show<UiManagerBargraphScreenState>();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().screen, L"BarChart");
    EXPECT_EQ(text(L"NumericReading"), L"0.500");
    EXPECT_EQ(text(L"ReadingUnits"), L"W");
    EXPECT_EQ(text(L"ReadingPlaceHolder"), L"-8.888");
    EXPECT_EQ(text(L"UnitsPlaceHolder"), L"WW");
    EXPECT_EQ(text(L"SensorInfo"), L"TP-30 S/N: 1234");
    EXPECT_EQ(number(L"ScaleMax"), 3.0);
    EXPECT_EQ(text(L"ScaleMaxText"), L"3");
    EXPECT_EQ(text(L"ScaleMinText"), L"0");
    EXPECT_EQ(number(L"NumericReadingLevel"), 0.0);
    // The parameter goes out even when there is no key: the outer optional says it was sent, the
    // inner one that it holds no command.
    EXPECT_FALSE(last<std::optional<Ui::Command>>(L"dBOffsetCommand")->has_value());
    EXPECT_EQ(text(L"RangeValue"), L"3W");
    EXPECT_EQ(out.calls.front(), "startMeasurement(1)");
}

TEST_F(ReadingScreens, StatusAndLevelOfTheRefreshes) {
    // Switched on before the screen is shown, because the refreshes below are expected to carry
    // levels.
    ConfigurationManager::setShowReadingLevel(1);
    auto& screen = show<UiManagerBargraphScreenState>();
    // Levels against the default thresholds of 30, 60 and 90 % of the 3 W range.
    for (auto [value, level] : {std::pair{NaN, 0.0}, {0.5, 1.0}, {0.9, 2.0}, {1.8, 3.0}, {2.7, 4.0}, {5.0, 4.0}})
        EXPECT_EQ(screen.readingLevel(value), level) << value;

    // Status 1 keeps the digits beside its text, while 2, 3, 4 and 10 blank them in mode 0. Mode 2
    // keeps them even with status 3. The unlisted status 7 has no text but still blanks the
    // digits.
    struct Case {
        std::uint32_t mode;
        std::uint32_t status;
        const wchar_t* statusText;
        const wchar_t* digits;
    } cases[] = {
        {0, 0, L"", L"1.000"}, {0, 1, L"OVER", L"1.000"}, {0, 2, L"Over", L""},  {0, 3, L"over", L""},
        {0, 4, L"SAT", L""},   {0, 10, L"Over", L""},     {2, 3, L"over", L"1.000"}, {0, 7, L"", L""},
    };
    for (const Case& c : cases) {
        out.answers.activeFunction = c.mode;
        out.answers.latestSample = {0, 1.0, 1.0, c.status, NaN};
        out.answers.processedReading = out.answers.latestSample;
        // The notices carry no data, so the answers must be in place before them.
        manager.sampleReceived();
        manager.readingUpdated();
        EXPECT_EQ(text(L"ReadingStatus"), c.statusText) << c.status;
        EXPECT_EQ(text(L"NumericReading"), c.digits) << c.status;
        // The level follows the value and not the status: 1.0 lies between 0.9 and 1.8, so it is 2
        // in every row.
        EXPECT_EQ(number(L"GraphicReadingLevel"), 2.0) << c.status;
    }
}

TEST_F(ReadingScreens, ReadingLevelsGoOutOnlyWhenTheyAreShown) {
    ConfigurationManager::setShowReadingLevel(0);
    show<UiManagerBargraphScreenState>();
    // Taken after show(), so that only the two refreshes are counted and not the first full set.
    const std::size_t from = sent.size();
    out.answers.latestSample = {0, 1.0, 1.0, 0, NaN};
    out.answers.processedReading = out.answers.latestSample;
    manager.sampleReceived();
    manager.readingUpdated();
    EXPECT_EQ(countSent(L"GraphicReadingLevel", from), 0);
    EXPECT_EQ(countSent(L"NumericReadingLevel", from), 0);
    // Shows that a refresh did go out, so the zero counts above are not due to silence.
    EXPECT_EQ(countSent(L"GraphicReading", from), 1);
}

TEST_F(ReadingScreens, ZoomWindowAroundTheLatestSample) {
    out.answers.latestSample.value = 1.2;
    show<UiManagerBargraphScreenState>();
    EXPECT_FALSE(last<Ui::Command>(L"ZoomCommand")->flag);
    choose(L"ZoomCommand");
    // The window reaches 0.3 to each side of the sample at 1.2. These bounds are not exact in
    // binary, hence the tolerance.
    EXPECT_NEAR(number(L"ScaleMin"), 0.9, 1e-12);
    EXPECT_NEAR(number(L"ScaleMax"), 1.5, 1e-12);
    EXPECT_EQ(text(L"ScaleMinText"), L"0.9");
    EXPECT_EQ(text(L"ScaleMaxText"), L"1.5");
    EXPECT_TRUE(last<Ui::Command>(L"ZoomCommand")->flag);
    // The same key toggles: the second press brings back the full scale, and its flag tells the UI
    // which state holds.
    choose(L"ZoomCommand");
    EXPECT_EQ(number(L"ScaleMin"), 0.0);
    EXPECT_EQ(number(L"ScaleMax"), 3.0);
    EXPECT_FALSE(last<Ui::Command>(L"ZoomCommand")->flag);

    // No sample: nothing zooms, the key is sent again.
    out.answers.latestSample.value = NaN;
    const std::size_t from = sent.size();
    choose(L"ZoomCommand");
    EXPECT_EQ(number(L"ScaleMax"), 3.0);
    EXPECT_EQ(countSent(L"ZoomCommand", from), 1);
    EXPECT_FALSE(last<Ui::Command>(L"ZoomCommand")->flag);

    // No scale, as after the measurement stopped: nothing zooms either.
    out.answers.latestSample.value = 0;
    // Kept for putting back below, since the last part of the test needs a scale that can zoom
    // again.
    const double range = out.answers.currentRangeScale.value;
    out.answers.currentRangeScale.value = 0;
    const std::size_t before = sent.size();
    choose(L"ZoomCommand");
    EXPECT_EQ(countSent(L"ScaleMax", before), 0) << "the scale shown stays";
    EXPECT_FALSE(last<Ui::Command>(L"ZoomCommand")->flag);
    out.answers.currentRangeScale.value = range;

    // A new range exponent drops the zoom.
    out.answers.latestSample.value = 1.2;
    // Zooms in first, so that the cleared flag at the end proves the zoom was dropped by the
    // change from 3 to 0.03.
    choose(L"ZoomCommand");
    out.answers.currentRangeScale.value = 0.03;
    manager.calculationsChanged();
    EXPECT_EQ(number(L"ScaleMax"), 0.03);
    EXPECT_FALSE(last<Ui::Command>(L"ZoomCommand")->flag);
}

TEST_F(ReadingScreens, OffsetKeysAndDbmScale) {
    show<UiManagerBargraphScreenState>();
    choose(L"OffsetCommand");
    EXPECT_EQ(out.calls.back(), "applyOffset");
    // The recording Brain only logs applyOffset, so the test supplies the resulting offset and the
    // notice itself.
    out.answers.offset = 0.25;
    manager.calculationsChanged();
    // The star matters: without it the check would pass as soon as the parameter was sent, even as
    // false.
    EXPECT_TRUE(*last<bool>(L"HasOffset"));
    EXPECT_EQ(text(L"OffsetValue"), L"0.250W");
    EXPECT_TRUE(last<Ui::Command>(L"OffsetCommand")->flag);
    choose(L"OffsetCommand");
    EXPECT_EQ(out.calls.back(), "clearOffset");

    // dBm: the scale runs from the lowest range in dBm less 10 to the range, and a dB offset key exists.
    out.answers.activeFunction = 1;
    out.answers.rangeScaleAt.value = -20;
    out.answers.rangeScale.value = 10;
    manager.calculationsChanged();
    auto& screen = show<UiManagerBargraphScreenState>();
    // The lowest range answers -20, and 10 less gives -30.
    EXPECT_EQ(screen.scaleMin(), -30);
    EXPECT_EQ(number(L"ScaleMax"), 10);
    EXPECT_EQ(text(L"ReadingPlaceHolder"), L"-88.88");
    ASSERT_TRUE(last<std::optional<Ui::Command>>(L"dBOffsetCommand")->has_value());
    // choose() looks for a plain Ui::Command and would fail on this optional one, so the id is
    // taken out by hand.
    const std::uint32_t id = (*last<std::optional<Ui::Command>>(L"dBOffsetCommand"))->commandId;
    chooseId(id);
    EXPECT_EQ(out.calls.back(), "applyDbOffset");
}

TEST_F(ReadingScreens, FrequencyTexts) {
    show<UiManagerBargraphScreenState>();
    // In these cases a leading digit of 5 or more gives three figures and a lower one four: 50 is
    // "50.0Hz" but 49 is "49.00Hz". Zero reads as "Trig" and NaN as an empty text.
    for (auto [hz, expected] : {std::pair{0.0, L"Trig"}, {7000.0, L"7.00kHz"}, {12345.0, L"12.35kHz"},
                                {NaN, L""}, {4999.0, L"4.999kHz"}, {50.0, L"50.0Hz"}, {49.0, L"49.00Hz"}}) {
        out.answers.frequency = hz;
        manager.frequencyUpdated();
        EXPECT_EQ(text(L"Frequency"), expected) << hz;
    }
}

TEST_F(ReadingScreens, StatisticsOfTheNumericScreen) {
    // Counts below 1000 are written whole; from 1000 on they get a k and four figures, so 12345
    // becomes 12.35k.
    EXPECT_EQ(UiManagerNumericScreenState::countText(999), L"999");
    EXPECT_EQ(UiManagerNumericScreenState::countText(1000), L"1.000k");
    EXPECT_EQ(UiManagerNumericScreenState::countText(1100), L"1.100k");
    EXPECT_EQ(UiManagerNumericScreenState::countText(12345), L"12.35k");
    EXPECT_EQ(UiManagerNumericScreenState::countText(0), L"0");

    show<UiManagerNumericScreenState>();
    EXPECT_EQ(sent.back().screen, L"Numeric");
    // Compares the whole log, so an additional call or another order fails as well.
    EXPECT_EQ(out.takeCalls(), (std::vector<std::string>{"startMeasurement(1)", "setShowTotal(1)"}));
    EXPECT_EQ(ConfigurationManager::measurementScreen(), ReadingScreen::numeric);

    // Before the first reading: no min or max.
    const std::uint32_t sequence = manager.sequence();
    out.answers.statistics = {NaN, NaN, 0, NaN, 0, 0};
    manager.readingUpdated();
    // Counted from the very first message, so the SetScreen must not have carried the name either.
    EXPECT_EQ(countSent(L"MaxValue"), 0);
    EXPECT_EQ(text(L"TotalValue"), L"0");

    // In order: minimum, maximum, standard deviation, average, total and overrange count, as the
    // texts below show.
    out.answers.statistics = {0.5, 2500, 0.1, 1.25, 1000, 999};
    manager.readingUpdated();
    EXPECT_EQ(text(L"MaxValue"), L"2.500kW");  // its own exponent, above the range's
    EXPECT_EQ(text(L"MinValue"), L"0.500W");
    EXPECT_EQ(text(L"ReadingAverageValue"), L"1.250W");
    EXPECT_EQ(text(L"StdValue"), L"0.100W");
    EXPECT_EQ(text(L"TotalValue"), L"1.000k");
    EXPECT_EQ(text(L"OverrangeValue"), L"999");
    // A routine refresh: a key press on its way still belongs to the screen.
    EXPECT_EQ(manager.sequence(), sequence);

    choose(L"ResetCommand");
    EXPECT_EQ(out.calls.back(), "resetStatistics");

    // New settings blank the fields before the rows go out again.
    manager.settingsChanged();
    EXPECT_EQ(text(L"MaxValue"), L"");
    EXPECT_EQ(text(L"OverrangeValue"), L"0");
    EXPECT_GT(manager.sequence(), sequence);
}

TEST_F(ReadingScreens, TheTotalFieldFollowsEnergyModeOrHeadType) {
    struct Case {
        std::uint32_t mode;
        std::uint32_t headType;
        bool total;
    } cases[] = {{MeasuringModeValues::Power, core::headThermopile, false},
                 {MeasuringModeValues::Energy, core::headThermopile, true},
                 {MeasuringModeValues::Power, core::headPyroelectricCp, true},
                 {MeasuringModeValues::PulsedPower, core::headThermopileBc, false}};
    for (const Case& c : cases) {
        // The head offers just this one mode. It must be set before show(), which sends the
        // ShowTotal checked below.
        mode.set({c.mode}, 0);
        out.answers.headType = c.headType;
        show<UiManagerNumericScreenState>();
        EXPECT_EQ(*last<bool>(L"ShowTotal"), c.total) << c.mode << " " << c.headType;
    }
}

TEST_F(ReadingScreens, TheBarGraphViewFollowsTheFeatureSet) {
    for (auto [edition, view] : {std::pair{std::uint16_t{2}, L"BarChart"}, {std::uint16_t{0}, L"VTBarChart"}}) {
        setEdition(edition);
        // Set to the other screen on each pass, so the check below proves that showing the bar
        // graph stored its own choice.
        ConfigurationManager::setMeasurementScreen(ReadingScreen::numeric);
        show<UiManagerBargraphScreenState>();
        EXPECT_EQ(sent.back().screen, view);
        EXPECT_EQ(ConfigurationManager::measurementScreen(), ReadingScreen::barGraph);
    }
    const std::size_t from = sent.size();
    auto& screen = show<UiManagerBargraphScreenState>();
    screen.resetGraph();
    EXPECT_EQ(*last<double>(L"GraphicReading"), 0.0);
    EXPECT_GT(sent.size(), from);
}

TEST_F(ReadingScreens, NewSettingsReplaceTheScreenOnlyForANewMode) {
    show<UiManagerBargraphScreenState>();
    // Drops the calls made on entering, so an empty log below means the screen was not entered
    // again.
    out.takeCalls();
    range.set({L"AUTO", L"3W", L"300mW"}, 2);
    const std::uint32_t sequence = manager.sequence();
    manager.settingsChanged();
    EXPECT_EQ(text(L"RangeValue"), L"300mW");
    // The changed range is sent to the same screen under exactly one new sequence number.
    EXPECT_EQ(manager.sequence(), sequence + 1);
    EXPECT_TRUE(out.calls.empty()) << "the screen stays";

    // Moves the selection from mode 2 to mode 3. The log was empty until now, so its front is the
    // first call of the change.
    mode.set({2, 3}, 1);
    manager.settingsChanged();
    EXPECT_EQ(out.calls.front(), "stopMeasurement");
}

TEST_F(ReadingScreens, TheSettingsPanelShowsTheInstrumentsRowsTheModuleOffers) {
    lpmtest::FakeSetting line({L"50Hz", L"60Hz"}, 1);
    // The row appears because the settings block now points to a setting; the test gives it no
    // analog output, so that row is reported as absent.
    out.answers.settings.lineFrequency = &line;
    show<UiManagerBargraphScreenState>();
    EXPECT_EQ(last<bool>(L"HasLineFrequency"), true);
    EXPECT_EQ(text(L"LineFrequencyValue"), L"60Hz");
    // Compared as an optional, so a parameter that was never sent fails here instead of passing as
    // false.
    EXPECT_EQ(last<bool>(L"HasAnalogOutput"), false);
}

}  // namespace
