// The beam-position screens: position texts and axis labels, the scale from
// the sensor's extent, the centre key, the size texts, the absolute
// position's zoom and persistence keys, and the stability screen's slots,
// statistics, periods and reset.

#include <gtest/gtest.h>

#include <limits>

#include "ReadingScreenFixture.h"
#include "core/ConfigurationManager.h"
#include "screens/UiManagerAbsolutePositionScreenState.h"
#include "screens/UiManagerPositionScreenState.h"
#include "screens/UiManagerStabilityScreenState.h"

namespace {

// Stands for an unknown coordinate or size in these tests. NaN never equals itself, so a value
// expected to be NaN is checked with std::isnan, as EXPECT_EQ would fail even when it is right.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
using Track = UiManagerTrackScreenState;

class PositionScreens : public lpmtest::ReadingScreenFixture {
protected:
    PositionScreens() {
        mode.set({2, 5}, 1);
        // Half extents in millimetres: the scale runs from minus to plus each value, so X spans
        // -10 to 10 and Y -8 to 8.
        out.answers.positionScale = {10.0, 8.0};
        out.answers.hasPosition = true;
    }
    // A position the Brain reports, then its two events.
    void position(double x, double y, double size = NaN, std::uint64_t microseconds = 0) {
        // The answer has to be in place before the events, because the screens read the position
        // when they are notified. Tests that need the position event alone set this field and call
        // positionUpdated() themselves.
        out.answers.positionReading = BeamPosition{x, y, size, microseconds};
        manager.positionUpdated();
        manager.readingUpdated();
    }
    // The caption last sent for a command. A command that was never sent gives a readable marker,
    // so the comparison fails with a message instead of dereferencing an empty result.
    std::wstring caption(const std::wstring& name) const {
        const auto command = last<Ui::Command>(name);
        return command ? command->caption : L"<unsent>";
    }
};

TEST(PositionTexts, SignedMillimetresAndAxisLabels) {
    // The signed form carries a plus or the Unicode minus U+2212 and the unit; the plain form has
    // an ASCII hyphen and no unit. Zero counts as positive, and NaN or infinity gives the same
    // padded dashes in both forms.
    struct Case {
        double v;
        const wchar_t* signedText;
        const wchar_t* plain;
    } cases[] = {
        {1.234, L"+1.23mm", L"1.23"},   {-0.5, L"\u22120.50mm", L"-0.50"}, {0.0, L"+0.00mm", L"0.00"},
        {88.88, L"+88.88mm", L"88.88"}, {NaN, L"---   ", L"---   "},       {-inf, L"---   ", L"---   "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Track::positionText(true, c.v, true), c.signedText) << c.v;
        EXPECT_EQ(Track::positionText(false, c.v, false), c.plain) << c.v;
    }
    // Axis labels drop trailing zeros, so 5.0 becomes "5" and 2.5 stays "2.5", but keep the zeros
    // of whole numbers such as 300. Their minus is the ASCII one, unlike the signed position
    // texts.
    for (auto [v, label] : {std::pair{5.0, L"5"}, {-5.0, L"-5"}, {2.5, L"2.5"}, {-2.5, L"-2.5"}, {10.0, L"10"},
                            {12.25, L"12.25"}, {300.0, L"300"}})
        EXPECT_EQ(Track::axisLabel(v), label) << v;
}

TEST_F(PositionScreens, ThePositionScreenShowsTheSensorsExtentAndRemembersItself) {
    for (auto [edition, view] : {std::pair{std::uint16_t{2}, L"Position"}, {std::uint16_t{0}, L"VTPosition"}}) {
        setEdition(edition);
        // Starts from another screen's number, so that the 5 read back below can only have been
        // stored by showing this screen.
        ConfigurationManager::setPositionScreen(6);
        show<UiManagerPositionScreenState>();
        EXPECT_EQ(sent.back().screen, view);
        EXPECT_EQ(ConfigurationManager::positionScreen(), 5u);
    }
    EXPECT_EQ(number(L"ScaleXMin"), -10.0);
    EXPECT_EQ(number(L"ScaleXMax"), 10.0);
    EXPECT_EQ(number(L"ScaleYMin"), -8.0);
    EXPECT_EQ(number(L"ScaleYMax"), 8.0);
    EXPECT_EQ(text(L"ScaleXMinLabel"), L"-10");
    EXPECT_EQ(text(L"ScaleXMaxLabel"), L"10");
    EXPECT_EQ(text(L"ScaleYMinLabel"), L"-8");
    EXPECT_EQ(text(L"PositionReadingsPlaceholder"), L"+88.88mm");
    EXPECT_TRUE(std::isnan(number(L"ReadingX")));
    EXPECT_FALSE(*last<bool>(L"ShowCenter"));
    EXPECT_EQ(caption(L"CenterCommand"), L"Center");
    EXPECT_EQ(text(L"NumericReading"), L"") << "the reading block comes too";
}

TEST_F(PositionScreens, SizeTextsOnlyForAHeadThatMeasuresSize) {
    for (bool size : {false, true}) {
        // The second flag alone decides about the size text. The numeric ReadingSize goes out
        // either way, which is why it is checked in both passes.
        out.answers.positionFeatures = {true, size};
        show<UiManagerPositionScreenState>();
        const std::size_t from = sent.size();
        position(1.234, -0.5, 2.1);
        EXPECT_EQ(*last<bool>(L"HasSize"), size);
        EXPECT_EQ(number(L"ReadingSize"), 2.1);
        EXPECT_EQ(text(L"ReadingXText"), L"+1.23mm");
        EXPECT_EQ(text(L"ReadingYText"), L"\u22120.50mm");
        EXPECT_EQ(countSent(L"ReadingSizeText", from), size ? 1 : 0);
        if (size) {
            EXPECT_EQ(text(L"ReadingSizeText"), L"+2.10mm");
        }
    }
}

TEST_F(PositionScreens, TheCentreKeyTakesThePositionOfThePress) {
    show<UiManagerPositionScreenState>();
    // Nothing known yet: the centre stays off.
    choose(L"CenterCommand");
    EXPECT_FALSE(*last<bool>(L"ShowCenter"));
    EXPECT_TRUE(std::isnan(number(L"CenterX")) && std::isnan(number(L"CenterY")));
    EXPECT_EQ(countSent(L"CenterXText"), 0);
    EXPECT_FALSE(last<Ui::Command>(L"CenterCommand")->flag);

    position(1.0, -2.0);
    choose(L"CenterCommand");
    EXPECT_TRUE(*last<bool>(L"ShowCenter"));
    EXPECT_TRUE(last<Ui::Command>(L"CenterCommand")->flag);
    EXPECT_EQ(number(L"CenterX"), 1.0);
    EXPECT_EQ(number(L"CenterY"), -2.0);
    EXPECT_EQ(text(L"CenterXText"), L"+1.00mm");
    EXPECT_EQ(text(L"CenterYText"), L"\u22122.00mm");

    // Readings are now relative to the centre (1.0, -2.0): X is 1.5 - 1.0 = 0.5, and Y is -2.0 +
    // 2.0 = 0, shown with a plus.
    position(1.5, -2.0);
    EXPECT_EQ(number(L"ReadingX"), 0.5);
    EXPECT_EQ(text(L"ReadingXText"), L"+0.50mm");
    EXPECT_EQ(text(L"ReadingYText"), L"+0.00mm");

    // The second press releases the centre, and the next position is shown as measured again.
    choose(L"CenterCommand");
    EXPECT_FALSE(*last<bool>(L"ShowCenter"));
    EXPECT_TRUE(std::isnan(number(L"CenterX")));
    position(1.5, -2.0);
    EXPECT_EQ(text(L"ReadingXText"), L"+1.50mm");

    // A new screen starts without a centre.
    position(1.0, 1.0);
    // The centre is switched on first; otherwise the check after reopening the screen would pass
    // without proving anything.
    choose(L"CenterCommand");
    show<UiManagerPositionScreenState>();
    EXPECT_FALSE(*last<bool>(L"ShowCenter"));
}

TEST_F(PositionScreens, AbsolutePositionZoomAndPersistenceKeys) {
    auto& screen = show<UiManagerAbsolutePositionScreenState>();
    EXPECT_EQ(sent.back().screen, L"AbsolutePosition");
    EXPECT_EQ(ConfigurationManager::positionScreen(), 10u);
    EXPECT_EQ(caption(L"ZoomCommand"), L"Zoom x1") << "the position zoom comes after the reading zoom";
    EXPECT_EQ(number(L"ZoomFactor"), 1.0);
    // The key cycles 1, 3, 10 and back to 1. Inside this loop the binding named text hides the
    // fixture's text(), so only number() and caption() are used.
    for (auto [factor, text] : {std::pair{3.0, L"Zoom x3"}, {10.0, L"Zoom x10"}, {1.0, L"Zoom x1"}}) {
        choose(L"ZoomCommand");
        EXPECT_EQ(number(L"ZoomFactor"), factor);
        EXPECT_EQ(caption(L"ZoomCommand"), text);
    }
    EXPECT_FALSE(*last<bool>(L"ShowPersistence"));
    choose(L"PersistCommand");
    EXPECT_TRUE(*last<bool>(L"ShowPersistence"));
    EXPECT_TRUE(last<Ui::Command>(L"PersistCommand")->flag);

    // A new range or a new math chain keeps the position zoom on the key.
    choose(L"ZoomCommand");
    manager.settingsChanged();
    EXPECT_EQ(caption(L"ZoomCommand"), L"Zoom x3");
    screen.calculationsChanged();
    EXPECT_EQ(caption(L"ZoomCommand"), L"Zoom x3");
    // The factor goes on from 3 to 10, so the two notifications above kept the zoom itself and not
    // just its caption.
    choose(L"ZoomCommand");
    EXPECT_EQ(number(L"ZoomFactor"), 10.0);

    // Positions relative to the sensor's reference.
    out.answers.latestPosition = {0.25, -1.0};
    // X is 1.5 - 0.25 = 1.25 and Y is -2.0 + 1.0 = -1.0. The zoom is still 10 here, so the factor
    // must not scale the readings that are sent.
    position(1.5, -2.0);
    EXPECT_EQ(number(L"ReadingX"), 1.25);
    EXPECT_EQ(number(L"ReadingY"), -1.0);
    EXPECT_EQ(text(L"ReadingXText"), L"+1.25mm");
    EXPECT_EQ(text(L"ReadingYText"), L"\u22121.00mm");
}

class StabilityScreen : public PositionScreens {
protected:
    // Initialised after the base constructor has run, so the screen opens with the mode, scale and
    // position answers already set.
    UiManagerStabilityScreenState& screen = show<UiManagerStabilityScreenState>();
    // A position at t milliseconds.
    void at(std::uint64_t ms, double x, double y = 0.0) { position(x, y, NaN, ms * 1000); }
};

TEST_F(StabilityScreen, OneSampleASlotAndTheElapsedTimeInWholePeriods) {
    EXPECT_EQ(sent.back().screen, L"Stability");
    EXPECT_EQ(ConfigurationManager::positionScreen(), 6u);
    EXPECT_EQ(text(L"PeriodCaption"), L"1 Sec");
    // Positions every 100 ms with a period of 1 s: a sample each second.
    for (std::uint64_t t = 5000; t <= 15000; t += 100) at(t, 1.0);
    // The first position takes a slot at once, then one falls due at each full second from 6 s to
    // 15 s: 11 samples out of 101 positions, with 10 periods elapsed between them.
    EXPECT_EQ(text(L"PointsValue"), L"11");
    EXPECT_EQ(text(L"TimeValue"), L"00:00:10");

    // A time before the next slot takes nothing and sends nothing.
    const std::size_t from = sent.size();
    out.answers.positionReading = BeamPosition{2.0, 2.0, NaN, 14000 * 1000};
    manager.positionUpdated();
    EXPECT_EQ(countSent(L"PointsValue", from), 0);
    EXPECT_EQ(countSent(L"ReadingX", from), 0);

    // A late position advances one period from the last slot, not to its own time.
    at(20000, 1.0);
    // The last slot was at 15 s, so this one counts as 16 s although the position came at 20 s.
    EXPECT_EQ(text(L"TimeValue"), L"00:00:11");
    // Hours, minutes and seconds: 61 slots of a minute more.
    choose(L"Duration5Command");
    for (std::uint64_t t = 20000 + 60000; t <= 20000 + 61 * 60000; t += 60000) at(t, 1.0);
    // The 11 s gathered with the old period stay in the total: 11 s + 61 * 60 s = 3671 s.
    EXPECT_EQ(text(L"TimeValue"), L"01:01:11");
}

TEST_F(StabilityScreen, StatisticsOfTheSamples) {
    at(0, 1.0, -1.0);
    EXPECT_EQ(text(L"PointsValue"), L"1");
    EXPECT_EQ(text(L"XAverageValue"), L"+1.00mm");
    // A single sample has a deviation of 0, not the NaN that dividing by n - 1 = 0 would give.
    EXPECT_EQ(text(L"XStdDevValue"), L"+0.00mm");
    at(1000, 3.0, -3.0);
    EXPECT_EQ(text(L"XAverageValue"), L"+2.00mm");
    // The divisor is n - 1: for 1 and 3 the squared distances from the mean add up to 2, and
    // sqrt(2 / 1) is 1.41. Dividing by n would give 1.00.
    EXPECT_EQ(text(L"XStdDevValue"), L"+1.41mm");
    EXPECT_EQ(text(L"YStdDevValue"), L"+1.41mm");
    EXPECT_EQ(text(L"XMinValue"), L"+1.00mm");
    EXPECT_EQ(text(L"XMaxValue"), L"+3.00mm");
    EXPECT_EQ(text(L"YMinValue"), L"\u22123.00mm");
    EXPECT_EQ(text(L"YMaxValue"), L"\u22121.00mm");
    EXPECT_EQ(text(L"XValue"), L"+3.00mm");

    // An unknown X at a slot: the slot moves on, the statistics stay, the point shows.
    at(2000, NaN, 5.0);
    EXPECT_EQ(text(L"PointsValue"), L"2");
    // Time counts slots and points count samples, so they part here: three slots make two periods,
    // but only two samples were taken.
    EXPECT_EQ(text(L"TimeValue"), L"00:00:02");
    EXPECT_EQ(text(L"XValue"), L"---   ");
    EXPECT_EQ(text(L"YValue"), L"+5.00mm");
    // The known Y of 5 is left out as well: a sample enters the statistics with both coordinates
    // or not at all.
    EXPECT_EQ(text(L"YMaxValue"), L"\u22121.00mm");
    EXPECT_TRUE(std::isnan(number(L"ReadingX")));

    // Rounding that puts the sum of squares just below sum^2 / n is no NaN.
    const double tiny = UiManagerStabilityScreenState::deviation(3 * 0.1, 3 * 0.1 * 0.1 - 1e-18, 3);
    // The arguments are the sum, the sum of squares and the count. A NaN would fail both
    // comparisons, so this check catches it too.
    EXPECT_TRUE(tiny >= 0 && tiny < 1e-6) << tiny;
}

TEST_F(StabilityScreen, PeriodsKeepTheSamplesAndResetStartsAfresh) {
    at(0, 1.0);
    choose(L"Duration3Command");
    EXPECT_EQ(text(L"PeriodCaption"), L"10 Sec");
    EXPECT_EQ(screen.period(), 10u);
    // The last slot was at 0 and the period is now 10 s, so 9 s is too early and 10 s is just due.
    at(9000, 2.0);
    EXPECT_EQ(text(L"PointsValue"), L"1") << "the next slot is a new period after the last one";
    at(10000, 2.0);
    EXPECT_EQ(text(L"PointsValue"), L"2");
    EXPECT_EQ(text(L"TimeValue"), L"00:00:10");
    // The loop ends on one minute, so the return to 1 Sec after the reset below is a real change.
    for (auto [command, caption] : {std::pair{L"Duration1Command", L"1 Sec"}, {L"Duration2Command", L"3 Sec"},
                                    {L"Duration4Command", L"30 Sec"}, {L"Duration5Command", L"1 Minute"}}) {
        choose(command);
        EXPECT_EQ(text(L"PeriodCaption"), caption);
    }

    const std::size_t from = sent.size();
    choose(L"ResetCommand");
    EXPECT_EQ(text(L"PointsValue"), L"0");
    EXPECT_EQ(text(L"TimeValue"), L"00:00:00");
    for (const wchar_t* name : {L"XValue", L"YValue", L"XMinValue", L"YMaxValue", L"XAverageValue", L"YStdDevValue"})
        EXPECT_EQ(text(name), L"---   ") << std::wstring(name).size();
    EXPECT_EQ(text(L"PeriodCaption"), L"1 Sec");
    EXPECT_EQ(screen.period(), 1u);
    // The display is told twice, so that it clears its marks whatever it showed.
    ASSERT_EQ(countSent(L"ResetDisplay", from), 2);
    EXPECT_FALSE(*last<bool>(L"ResetDisplay"));

    // Sampling starts again with the next position, whatever its time.
    at(500, 4.0);
    // 500 ms lies before the last slot at 10 s, so the reset must have dropped the slot time too.
    // The average of 4.00 shows that nothing of the earlier 1.0 and 2.0 is left in the sums.
    EXPECT_EQ(text(L"PointsValue"), L"1");
    EXPECT_EQ(text(L"XAverageValue"), L"+4.00mm");

    // A position without a time takes no slot.
    out.answers.positionReading = BeamPosition{};
    const std::size_t before = sent.size();
    manager.positionUpdated();
    EXPECT_EQ(countSent(L"PointsValue", before), 0);
}

}  // namespace
