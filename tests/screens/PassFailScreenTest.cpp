// The pass/fail screen: the verdict on each reading with the 0.01 %
// tolerance, which stored limits are shown, confirming and cancelling an
// edited limit, the live preview, and limits in dBm.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ReadingScreenFixture.h"
#include "core/ConfigurationManager.h"
#include "screens/UiManagerPassFailScreenState.h"

namespace {

using lpmtest::ReadingScreenFixture;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

class PassFailScreen : public ReadingScreenFixture {
protected:
    UiManagerPassFailScreenState& showWithLimits(double lower, double upper) {
        ConfigurationManager::setPassFailLowerLimit(lower);
        ConfigurationManager::setPassFailUpperLimit(upper);
        return show<UiManagerPassFailScreenState>();
    }
    // The verdict sent for one reading; "none" when nothing was sent.
    std::string verdictOn(double reading) {
        const std::size_t from = sent.size();
        out.answers.processedReading = {0, reading, reading, 0, NaN};
        manager.readingUpdated();
        if (countSent(L"UnderOverLabel", from) == 0) return "none";
        const std::wstring label = text(L"UnderOverLabel");
        return std::to_string(static_cast<int>(number(L"NumericReadingLevel"))) + " " +
               std::string(label.begin(), label.end());
    }
    // The four fields of a limit as last sent ("Lower" or "Upper").
    std::vector<double> fields(const std::wstring& side) {
        const std::wstring base = L"PassFail" + side + L"LimitCurrent";
        return {number(base + L"Sign"), number(base + L"NumberBeforeDot"), number(base + L"NumberAfterDot"),
                number(base + L"Exponent")};
    }
    void editFields(const std::wstring& side, double sign, double beforeDot, double afterDot, double exponent) {
        const std::wstring base = L"PassFail" + side + L"LimitCurrent";
        edit(base + L"Sign", sign);
        edit(base + L"NumberBeforeDot", beforeDot);
        edit(base + L"NumberAfterDot", afterDot);
        edit(base + L"Exponent", exponent);
    }
};

TEST_F(PassFailScreen, EachReadingIsJudgedWithATolerance) {
    struct Case {
        double lower, upper, reading;
        const char* verdict;
    };
    const Case cases[] = {
        {0.001, 0.002, 0.002, "1 "},
        {0.001, 0.002, 0.0020001, "1 "},
        {0.001, 0.002, 0.0020003, "2 OVER"},
        {0.001, 0.002, 0.0009999, "1 "},
        {0.001, 0.002, 0.0009998, "2 UNDER"},
        // Negative limits: the band reaches 0.01 % beyond each, outwards.
        {-5, 5, -5.0004, "1 "},
        {-5, 5, -5.0006, "2 UNDER"},
        {-10, -5, -4.9996, "1 "},
        {-10, -5, -4.9994, "2 OVER"},
        {-10, -5, -10.0009, "1 "},
        // A limit of 0 has no tolerance.
        {0, 1, -1e-12, "2 UNDER"},
        {0.001, 0.002, inf, "2 OVER"},
        {0.001, 0.002, NaN, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << " " << c.upper << " " << c.reading);
        showWithLimits(c.lower, c.upper);
        EXPECT_EQ(verdictOn(c.reading), c.verdict);
    }
    // The level is the verdict's: the reading's own level never goes out.
    ConfigurationManager::setShowReadingLevel(1);
    showWithLimits(0.001, 0.002);
    const std::size_t from = sent.size();
    out.answers.latestSample = {0, 0.5, 0.5, 0, NaN};
    manager.sampleReceived();
    EXPECT_EQ(countSent(L"GraphicReadingLevel", from), 0);
    EXPECT_EQ(number(L"NumericReadingLevel"), 1.0);
}

TEST_F(PassFailScreen, StoredLimitsAreShownOnlyWhenTheyMakeASoundPair) {
    struct Case {
        double lower, upper;
        double shownLower, shownUpper;  // else the ends of the 0..3 W scale
    };
    const Case cases[] = {
        {0.001, 0.002, 0.001, 0.002},
        {0, 1e-15, 0, 1e-15},
        {-2, 0, -2, 0},
        {0.002, 0.002, 0, 3},
        {0.003, 0.002, 0, 3},
        {0, 1e13, 0, 3},
        // What the settings cannot hold reads back as 0.
        {1e-16, 1, 0, 1},
        {NaN, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << " " << c.upper);
        auto& screen = showWithLimits(c.lower, c.upper);
        EXPECT_EQ(screen.lowerLimit(), c.shownLower);
        EXPECT_EQ(screen.upperLimit(), c.shownUpper);
    }
    // The scale ends are shown, not stored.
    showWithLimits(0.003, 0.002);
    EXPECT_EQ(ConfigurationManager::passFailLowerLimit(), 0.003);

    showWithLimits(0.0012, 0.5);
    EXPECT_EQ(text(L"LimitFormat"), L"{Sign}{NumberBeforeDot}.{NumberAfterDot} E{Exponent}");
    EXPECT_EQ(fields(L"Lower"), (std::vector<double>{0, 1, 200, -3}));
    EXPECT_EQ(fields(L"Upper"), (std::vector<double>{0, 5, 0, -1}));
    EXPECT_EQ(text(L"LowerLimitValue"), L"1.200mW");
    EXPECT_EQ(text(L"UpperLimitValue"), L"500.0mW");
    EXPECT_EQ(number(L"NumericReadingLevel"), 1.0);
    EXPECT_EQ(ConfigurationManager::measurementScreen(), 4u);
}

TEST_F(PassFailScreen, AConfirmedLimitIsStoredAndARefusedOneRevertsItsFields) {
    auto& screen = showWithLimits(0.001, 0.002);
    // Editing shows the value at once; the limit in force stays until confirmed.
    editFields(L"Lower", 0, 1, 500, -3);
    EXPECT_EQ(text(L"PassFailLowerLimitCurrentFormatNumber"), L"1.500mW");
    EXPECT_EQ(text(L"LowerLimitValue"), L"1.000mW");
    choose(L"LowerCommand");
    EXPECT_DOUBLE_EQ(screen.lowerLimit(), 0.0015);
    EXPECT_DOUBLE_EQ(ConfigurationManager::passFailLowerLimit(), 0.0015);
    EXPECT_EQ(text(L"LowerLimitValue"), L"1.500mW");
    EXPECT_EQ(verdictOn(0.0014), "2 UNDER");

    struct Refused {
        const wchar_t* side;
        std::vector<double> fields;  // sign, before and after the point, exponent
    };
    const Refused refused[] = {
        {L"Lower", {0, 2, 0, -3}},   // equal to the upper limit
        {L"Upper", {0, 1, 0, -3}},   // below the lower limit
        {L"Upper", {0, 1, 0, 13}},   // 1e13
        {L"Lower", {1, 1, 0, -16}},  // nonzero below 1e-15
    };
    for (const Refused& r : refused) {
        const std::vector<double> before = fields(r.side);
        editFields(r.side, r.fields[0], r.fields[1], r.fields[2], r.fields[3]);
        choose(std::wstring(r.side) + L"Command");
        EXPECT_EQ(fields(r.side), before);
    }
    EXPECT_DOUBLE_EQ(ConfigurationManager::passFailUpperLimit(), 0.002);

    // Cancel puts both editors back on the limits in force.
    editFields(L"Upper", 0, 9, 0, 0);
    editFields(L"Lower", 1, 9, 0, 0);
    choose(L"OnCancelEditLimit");
    EXPECT_EQ(fields(L"Lower"), (std::vector<double>{0, 1, 500, -3}));
    EXPECT_EQ(fields(L"Upper"), (std::vector<double>{0, 2, 0, -3}));
    EXPECT_EQ(text(L"PassFailUpperLimitCurrentFormatNumber"), L"2.000mW");
}

TEST_F(PassFailScreen, InDbmTheLimitsAreEditedInDbmAndStoredInWatts) {
    out.answers.activeFunction = 1;
    auto& screen = showWithLimits(0.001, 0.01);
    EXPECT_EQ(text(L"LimitFormat"), L"{Sign}{DbmNumberBeforeDot}.{DbmNumberAfterDot} dBm");
    EXPECT_EQ(text(L"UpperLimitValue"), L"10.00dBm");
    EXPECT_EQ(fields(L"Upper"), (std::vector<double>{0, 10, 0, 1}));
    EXPECT_EQ(text(L"LowerLimitValue"), L"0.00dBm");

    editFields(L"Lower", 1, 5, 50, 0);
    choose(L"LowerCommand");
    EXPECT_DOUBLE_EQ(screen.lowerLimit(), -5.5);
    EXPECT_NEAR(ConfigurationManager::passFailLowerLimit(), 0.000282, 0.0000005);
    EXPECT_EQ(verdictOn(-5.6), "2 UNDER");
    EXPECT_EQ(verdictOn(10.0), "1 ");
    EXPECT_NEAR(UiManagerPassFailScreenState::wattToDbm(UiManagerPassFailScreenState::dbmToWatt(-5.5)), -5.5, 1e-12);
}

TEST_F(PassFailScreen, LimitsThatHaveNoDbmFallBackToASoundRange) {
    out.answers.activeFunction = 1;
    struct Case {
        double lower, upper;  // stored, in watts
        double rangeDbm;      // the scale's top in dBm
        double shownLower, shownUpper;
    };
    const Case cases[] = {
        // Not stored: the scale ends, already in dBm (the range less 10 to the range).
        {0, 0, 34.77, 24.77, 34.77},
        // No scale either.
        {0, 0, NaN, -30, 30},
        // Stored, but a limit of 0 W or below has no dBm.
        {0, 0.01, 34.77, -30, 30},
        {-1, 0.01, 34.77, -30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << " " << c.upper << " " << c.rangeDbm);
        out.answers.rangeScale.value = c.rangeDbm;
        out.answers.rangeScaleAt.value = c.rangeDbm;
        auto& screen = showWithLimits(c.lower, c.upper);
        EXPECT_DOUBLE_EQ(screen.lowerLimit(), c.shownLower);
        EXPECT_DOUBLE_EQ(screen.upperLimit(), c.shownUpper);
        for (const wchar_t* side : {L"Lower", L"Upper"})
            for (double field : fields(side)) EXPECT_TRUE(std::isfinite(field));
    }
}

}  // namespace
