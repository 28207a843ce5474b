// The needle, line graph and pulse chart screens: their views, the needle's
// label formatter and persistence marks, the zoom rate with the window it
// keeps around the reading, the time-span and bar-count keys, and what
// "Reset" clears on each.

#include <gtest/gtest.h>

#include <limits>

#include "ReadingScreenFixture.h"
#include "core/ConfigurationManager.h"
#include "screens/UiManagerBargraphScreenState.h"
#include "screens/UiManagerLineGraphScreenState.h"
#include "screens/UiManagerNeedleScreenState.h"
#include "screens/UiManagerPulseChartScreenState.h"

namespace {

// Feeds readings and scales to the graph screens and checks what they send back. A test changes
// `out.answers` first and then notifies the manager, through `sampleReceived` for a reading or
// `calculationsChanged` for a new scale, since a notification carries no value itself. The screens
// keep marks, zoom rate and window from one sample to the next, so the order of samples within a
// test matters. Positions in `sent` mark where a step began, to show what it did or did not send.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class GraphScreens : public lpmtest::ReadingScreenFixture {
protected:
    // A new sample, as the Brain reports it.
    void sample(double value) {
        // Replaces the value alone; a time or status set earlier stays in the sample.
        out.answers.latestSample.value = value;
        manager.sampleReceived();
    }
    std::wstring caption(const std::wstring& command) const {
        const auto c = last<Ui::Command>(command);
        // Keeps a command that was never sent apart from one sent with an empty caption.
        return c ? c->caption : L"<unsent>";
    }
    void expectWindow(double min, double max, const char* where) {
        // The ends are products such as 1.12 * 1.1, so they are compared with a small tolerance.
        EXPECT_NEAR(number(L"ScaleMin"), min, 1e-9) << where;
        EXPECT_NEAR(number(L"ScaleMax"), max, 1e-9) << where;
    }
};

TEST_F(GraphScreens, EachScreenShowsItsViewAndIsStoredAsTheReadingScreen) {
    struct Case {
        std::uint16_t edition;
        // Each screen is a template argument of `show`, so the table holds a callable per row.
        std::function<void()> show;
        const wchar_t* view;
        std::uint32_t stored;
    } cases[] = {
        {2, [&] { show<UiManagerNeedleScreenState>(); }, L"Needle", 1},
        {1, [&] { show<UiManagerNeedleScreenState>(); }, L"VTNeedle", 1},
        {2, [&] { show<UiManagerLineGraphScreenState>(); }, L"LineGraph", 2},
        {2, [&] { show<UiManagerPulseChartScreenState>(); }, L"PulseChart", 9},
    };
    for (const Case& c : cases) {
        setEdition(c.edition);
        // Cleared for each case, because both needle rows store 1 and the second could otherwise
        // pass on what the first left.
        ConfigurationManager::setMeasurementScreen(0);
        c.show();
        EXPECT_EQ(sent.back().screen, c.view);
        EXPECT_EQ(ConfigurationManager::measurementScreen(), c.stored) << std::string(c.view, c.view + 3);
        // VTNeedle is another view of the needle screen and not a screen name, so it is mapped
        // back to Needle before the lookup.
        EXPECT_EQ(manager.measurementScreen(), Ui::screenFromName(c.view == std::wstring(L"VTNeedle") ? L"Needle" : c.view));
    }
    // The graph's span and the chart's bar count travel with the view.
    show<UiManagerLineGraphScreenState>();
    EXPECT_EQ(number(L"Duration"), 20.0);
    EXPECT_EQ(caption(L"DurationCommand"), L"20 Sec");
    EXPECT_EQ(caption(L"ZoomRateCommand"), L"100%");
    show<UiManagerPulseChartScreenState>();
    EXPECT_EQ(number(L"BinCount"), 50.0);
    EXPECT_EQ(caption(L"BinCountCommand"), L"50");
}

TEST_F(GraphScreens, TheNeedlesLabelsAreMadeWithoutTheScreen) {
    show<UiManagerNeedleScreenState>();
    auto formatter = last<Ui::NumberFormatter>(L"LabelFormatter");
    ASSERT_TRUE(formatter && *formatter);
    // Labels drop needless decimals: 1.5 stays "1.5" and 3.0 becomes "3".
    EXPECT_EQ((*formatter)(1.5), L"1.5");
    EXPECT_EQ((*formatter)(3.0), L"3");
    // A new range: the scale update brings labels of its exponent.
    out.answers.currentRangeScale.value = out.answers.currentRangeScale.rawValue = 0.3;
    out.answers.readingUnits = L"W";
    manager.calculationsChanged();
    const auto after = last<Ui::NumberFormatter>(L"LabelFormatter");
    // With a range of 0.3 W the labels count in thousandths, so 0.3 reads "300".
    EXPECT_EQ((*after)(0.3), L"300");
    // The old formatter keeps its own copy and outlives the screen.
    show<UiManagerBargraphScreenState>();
    // Changed once the needle is gone: a formatter that still looked at the current unit would now
    // give other labels.
    out.answers.readingUnits = L"J";
    EXPECT_EQ((*formatter)(1.5), L"1.5");
    EXPECT_EQ((*after)(0.15), L"150");
}

TEST_F(GraphScreens, NeedlePersistenceMarksTheLowestAndHighestReading) {
    // NaN stands for no reading, so the marks have nothing to start from when the screen opens.
    out.answers.latestSample.value = NaN;
    show<UiManagerNeedleScreenState>();
    EXPECT_FALSE(last<Ui::Command>(L"PersistCommand")->flag);
    EXPECT_EQ(caption(L"PersistCommand"), L"Persist");
    sample(1.0);
    EXPECT_EQ(text(L"ReadingMin"), L"") << "no marks while persistence is off";

    // Back to no reading before switching on, so both marks must stay empty until the next sample.
    out.answers.latestSample.value = NaN;
    choose(L"PersistCommand");
    EXPECT_TRUE(last<Ui::Command>(L"PersistCommand")->flag);
    EXPECT_EQ(last<bool>(L"ShowPersistence"), true);
    EXPECT_EQ(text(L"ReadingMin"), L"");
    EXPECT_EQ(text(L"ReadingMax"), L"");
    sample(1.2);
    EXPECT_EQ(text(L"ReadingMin"), L"1.200");
    EXPECT_EQ(text(L"ReadingMax"), L"1.200");
    sample(0.8);
    sample(NaN);
    sample(1.0);
    // 0.8 lowered the minimum, NaN was skipped, and 1.0 lies between the marks and moves neither.
    EXPECT_EQ(text(L"ReadingMin"), L"0.800");
    EXPECT_EQ(text(L"ReadingMax"), L"1.200");

    // A scale update (range, math chain, zoom) starts the marks anew.
    manager.calculationsChanged();
    // Empty although the latest sample is still 1.0: after a scale update the marks wait for the
    // next sample, whereas switching persistence on takes the present one.
    EXPECT_EQ(text(L"ReadingMin"), L"");
    sample(2.0);
    EXPECT_EQ(text(L"ReadingMax"), L"2.000");

    choose(L"PersistCommand");
    EXPECT_EQ(last<bool>(L"ShowPersistence"), false);
    EXPECT_EQ(text(L"ReadingMax"), L"");
    // Switched on with a sample there: both marks start at it.
    choose(L"PersistCommand");
    EXPECT_EQ(text(L"ReadingMin"), L"2.000");
}

TEST_F(GraphScreens, TheZoomRateKeepsAWindowAroundTheReading) {
    out.answers.latestSample.value = 1.0;
    auto& screen = show<UiManagerLineGraphScreenState>();
    expectWindow(0, 3, "the whole scale");
    choose(L"ZoomRateCommand");
    EXPECT_EQ(caption(L"ZoomRateCommand"), L"\u00B150%");
    EXPECT_TRUE(last<Ui::Command>(L"ZoomRateCommand")->flag);
    // The window is the reading times 1 ± the rate: 1.0 gives 0.5 to 1.5, and at 10% 0.9 to 1.1.
    // The key steps from 100% to 50%, 10% and round again.
    expectWindow(0.5, 1.5, "±50%");
    choose(L"ZoomRateCommand");
    EXPECT_EQ(caption(L"ZoomRateCommand"), L"\u00B110%");
    expectWindow(0.9, 1.1, "±10%");
    EXPECT_EQ(text(L"ScaleMinText"), L"0.9");

    std::size_t from = sent.size();
    sample(1.05);
    EXPECT_EQ(countSent(L"ScaleMin", from), 0) << "inside the window";
    // 1.12 is past the upper end of 1.1, so the window is centred anew: 1.12 * 0.9 = 1.008 and
    // 1.12 * 1.1 = 1.232.
    sample(1.12);
    expectWindow(1.008, 1.232, "moved to the reading");
    // A negative reading: the window still runs from its lower end.
    sample(-2.0);
    // For -2.0 the factor 1.1 gives the lower end, -2.2, and 0.9 the upper, -1.8, so the ends must
    // be put in order.
    expectWindow(-2.2, -1.8, "negative");
    EXPECT_LT(screen.displayMin(), screen.displayMax());

    // A new range keeps the rate: the window comes back around the reading.
    sample(1.0);
    out.answers.currentRangeScale.value = out.answers.currentRangeScale.rawValue = 30.0;
    manager.calculationsChanged();
    expectWindow(0.9, 1.1, "after a new range");

    choose(L"ZoomRateCommand");
    EXPECT_EQ(caption(L"ZoomRateCommand"), L"100%");
    expectWindow(0, 30, "100%");
    from = sent.size();
    // 50 lies above the scale's end of 30, yet must not shift the window.
    sample(50.0);
    EXPECT_EQ(countSent(L"ScaleMin", from), 0) << "at 100% the window never moves on its own";

    // No number to zoom around: the rate steps, the window stays.
    out.answers.latestSample.value = NaN;
    choose(L"ZoomRateCommand");
    // The rate has stepped to 50% while the window stays at the whole scale, so the two can differ
    // until a number arrives.
    EXPECT_EQ(screen.zoomRate(), 0.5);
    expectWindow(0, 30, "nothing to zoom around");
}

TEST_F(GraphScreens, MarksTimeSpansAndBarCounts) {
    show<UiManagerLineGraphScreenState>();
    sample(1.2);
    sample(0.8);
    sample(NaN);
    // Here the marks follow the samples without a persist key, and NaN leaves them alone.
    EXPECT_EQ(text(L"MinText"), L"0.800W");
    EXPECT_EQ(text(L"MaxText"), L"1.200W");

    // The trailing underscore keeps the variable from hiding the fixture's `caption`, which the
    // loop calls. Starting from 20 seconds, the third press wraps round to it.
    for (const auto& [caption_, seconds] : {std::pair{L"1 Minute", 60.0}, {L"4 Minutes", 240.0}, {L"20 Sec", 20.0}}) {
        choose(L"DurationCommand");
        EXPECT_EQ(caption(L"DurationCommand"), caption_);
        EXPECT_EQ(number(L"Duration"), seconds);
    }

    show<UiManagerPulseChartScreenState>();
    // The chart opens at 50 bars, so the first press gives 100, the next wraps to 10, and the
    // fourth returns to 50.
    for (const auto& [caption_, bins] : {std::pair{L"100", 100.0}, {L"10", 10.0}, {L"20", 20.0}, {L"50", 50.0}}) {
        choose(L"BinCountCommand");
        EXPECT_EQ(caption(L"BinCountCommand"), caption_);
        EXPECT_EQ(number(L"BinCount"), bins);
    }
}

TEST_F(GraphScreens, ResetClearsMoreOnTheLineGraphThanOnThePulseChart) {
    out.answers.latestSample.value = 1.0;
    auto& line = show<UiManagerLineGraphScreenState>();
    sample(1.0);
    choose(L"ZoomRateCommand");
    choose(L"DurationCommand");
    std::size_t from = sent.size();
    choose(L"ResetCommand");
    // Flag, marks, rate, window and span must all travel in a single message.
    EXPECT_EQ(sent.size(), from + 1) << "one update";
    EXPECT_EQ(last<bool>(L"ResetDisplay"), true);
    // Cleared although the latest sample still holds 1.0; the next sample, 1.5, starts the marks.
    EXPECT_EQ(text(L"MinText"), L"");
    EXPECT_EQ(line.zoomRate(), 1.0);
    EXPECT_EQ(caption(L"ZoomRateCommand"), L"100%");
    expectWindow(0, 3, "the whole scale");
    EXPECT_EQ(line.durationSeconds(), 20);
    EXPECT_EQ(number(L"Duration"), 20.0);
    sample(1.5);
    EXPECT_EQ(text(L"MinText"), L"1.500W") << "marks start again";

    auto& chart = show<UiManagerPulseChartScreenState>();
    choose(L"ZoomRateCommand");
    choose(L"BinCountCommand");
    from = sent.size();
    choose(L"ResetCommand");
    // On the chart the display is cleared, but the rate of 0.5 and the 100 bars chosen just before
    // stay, and the zoom key is not sent again.
    EXPECT_EQ(countSent(L"ResetDisplay", from), 1);
    EXPECT_EQ(countSent(L"ZoomRateCommand", from), 0);
    EXPECT_EQ(chart.zoomRate(), 0.5);
    EXPECT_EQ(chart.binCount(), 100);
}

TEST_F(GraphScreens, TheGraphicRefreshCarriesTheSampleTime) {
    show<UiManagerPulseChartScreenState>();
    // Set before `sample`, which leaves the time alone. It must arrive in microseconds, unscaled.
    out.answers.latestSample.time = 12'345'678;
    sample(0.002);
    const auto stamp = last<CTimeStamp>(L"TimeStamp");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->microseconds(), 12'345'678);
}

}  // namespace
