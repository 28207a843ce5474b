/*
 * Checks computeAxisTicks by its three lists of major, medium and minor ticks. The first test
 * compares positions on ordinary scales, the second only counts ticks over a table of steps and
 * unusable spans, and the third looks at the ends, where binary rounding could lose a tick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ui/elements/AxisTicks.h"

namespace {

using Ui::computeAxisTicks;

std::vector<double> range(double from, double to, double step, std::vector<double> skip = {}) {
    std::vector<double> v;
    for (int i = 0;; ++i) {
        // Each value is computed from the start and not by repeated addition, so rounding errors
        // do not build up. The small margin in the next check keeps an end value that lands just
        // above to.
        const double x = from + i * step;
        if (x > to + step * 1e-6) break;
        bool skipped = false;
        for (double s : skip)
            if (std::fabs(std::fmod(std::fabs(x - s), step * 10)) < 1e-9) skipped = true;
        if (!skipped) v.push_back(x);
    }
    return v;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    // Ends this helper when the sizes differ, so the loop cannot index past the shorter list; the
    // calling test still goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " #" << i;
}

TEST(AxisTicks, TheWorkedExamples) {
    auto t = computeAxisTicks(0, 10, 0.3, 1.5);
    expectNear(t.major, range(0, 10, 1), "0..10 major");
    expectNear(t.medium, range(0.5, 9.5, 1), "0..10 medium");
    EXPECT_TRUE(t.minor.empty());

    t = computeAxisTicks(0, 100, 1, 1.5);
    expectNear(t.major, range(0, 100, 10), "0..100 major");
    expectNear(t.medium, range(5, 95, 10), "0..100 medium");
    // 0 to 100 has 101 whole positions; 11 are major and 10 medium, which leaves 80.
    EXPECT_EQ(t.minor.size(), 80u);
    EXPECT_DOUBLE_EQ(t.minor.front(), 1);

    t = computeAxisTicks(0, 300, 0.5, 1.5);
    expectNear(t.major, {0, 100, 200, 300}, "0..300 major");
    expectNear(t.medium, {50, 150, 250}, "0..300 medium");
    // In steps of 10 there are 31 positions, less 4 major and 3 medium.
    EXPECT_EQ(t.minor.size(), 24u);

    // Here the scale begins and ends on medium ticks, so the first major tick lies inside the
    // span.
    t = computeAxisTicks(-2.5, 2.5, 0.3, 1.5);
    expectNear(t.medium, {-2.5, -1.5, -0.5, 0.5, 1.5, 2.5}, "-2.5..2.5 medium");
    expectNear(t.major, {-2, -1, 0, 1, 2}, "-2.5..2.5 major");
}

TEST(AxisTicks, StepsAndEmptyScales) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last three columns are expected counts. With minStep 0 the scale 0 to 10 has 101 fine
    // positions: 11 major, 10 medium and 80 minor.
    struct Case {
        double min, max, minStep;
        std::size_t major, medium, minor;
    } cases[] = {
        {0, 10, 0.15, 11, 0, 40},  // step 2: no medium ticks
        {0, 10, 0, 11, 10, 80},    // minStep 0 or less: every fine unit
        {0, 10, -1, 11, 10, 80},
        {0, 10, 5, 3, 0, 0},      // step 50
        {0, 10, 10.5, 0, 0, 0},   // more than 100 fine units
        {3, 3, 0.1, 0, 0, 0},     // empty span
        {10, 0, 0.1, 0, 0, 0},    // reversed
        {nan, 1, 0.1, 0, 0, 0},   {0, nan, 0.1, 0, 0, 0},   {-inf, 1, 0.1, 0, 0, 0},
        {0, inf, 0.1, 0, 0, 0},   {0, 1, nan, 0, 0, 0},     {-1e308, 1e308, 1, 0, 0, 0},
        {0, 4.9e-324, 0, 0, 0, 0},  // a subnormal span has no decade
    };
    for (const Case& c : cases) {
        const auto t = computeAxisTicks(c.min, c.max, c.minStep, 1.5);
        EXPECT_EQ(t.major.size(), c.major) << c.min << ".." << c.max << " step " << c.minStep;
        EXPECT_EQ(t.medium.size(), c.medium) << c.min << ".." << c.max << " step " << c.minStep;
        EXPECT_EQ(t.minor.size(), c.minor) << c.min << ".." << c.max << " step " << c.minStep;
    }
}

TEST(AxisTicks, EndTicksSurviveBinaryRounding) {
    // 70 x 0.01 is 0.7000000000000001, above the end.
    auto t = computeAxisTicks(0, 0.7, 0.001, 1.5);
    ASSERT_FALSE(t.major.empty());
    // Compared exactly, not within a tolerance, because a tick just above the end is the error
    // this test looks for.
    EXPECT_EQ(t.major.back(), 0.7);
    EXPECT_EQ(t.major.front(), 0.0);
    // fmod(0.1, 0.1) is not quite 0: the first tick must still be 0.1.
    t = computeAxisTicks(0.1, 0.7, 0.001, 1.5);
    ASSERT_FALSE(t.major.empty());
    EXPECT_EQ(t.major.front(), 0.1);
    EXPECT_EQ(t.major.back(), 0.7);
    EXPECT_EQ(t.major.size(), 7u);
    for (const auto* list : {&t.major, &t.medium, &t.minor})
        for (double v : *list) {
            // No tick of any kind may lie outside the scale, even by a rounding error.
            EXPECT_GE(v, 0.1);
            EXPECT_LE(v, 0.7);
        }
}

}  // namespace
