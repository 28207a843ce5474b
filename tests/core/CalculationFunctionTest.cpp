/*
 * Each test feeds a CalculationFunction made-up readings and checks the numbers it returns.
 * Readings go in through onSample, tick closes an averaging interval, and processedValue applies
 * the current settings straight to its argument. A setting that is switched off reads as NaN, so
 * many checks ask for NaN rather than zero. Settings can also switch each other off, which makes
 * the order of setter calls matter. The status tables are static and need no object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/CalculationFunction.h"
#include "core/Failure.h"
#include "platform/Debug.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

Sample sample(double value, std::uint32_t status = 0) {
    Sample s;
    s.value = value;
    s.status = status;
    return s;
}

}  // namespace

TEST(CalculationFunction, ProcessedValueOrderOfOperations) {
    struct Case {
        const char* what;
        double fixedOffset, offset, scale, reference;
        bool dbm;
        double dbOffset;
        DensityShape density;
        double in, expected;
    };
    // NaN leaves a step out. The second row gives (4 - 1 - 0.5) * 2 = 5 and the third (5 - 1) * 2
    // / 4 = 2. A 10 by 5 rectangle has area 0.5, so 1 becomes 2. In dBm, 0.01 is 10 * log10(0.01 /
    // 0.001) = 10, less the dB offset 3 gives 7. Zero and negative values have no logarithm and
    // read -99.99.
    const Case cases[] = {
        {"nothing", NaN, NaN, NaN, NaN, false, NaN, {}, 2.5, 2.5},
        {"fixed offset, then offset, then scale", 1, 0.5, 2, NaN, false, NaN, {}, 4, 5},
        {"then reference", 1, NaN, 2, 4, false, NaN, {}, 5, 2},
        {"then density", NaN, NaN, NaN, NaN, false, NaN, Density::Rectangle{10, 5}, 1, 2},
        {"dBm of 1 mW", NaN, NaN, NaN, NaN, true, NaN, {}, 0.001, 0},
        {"dBm with dB offset", NaN, NaN, NaN, NaN, true, 3, {}, 0.01, 7},
        {"dBm of nothing", NaN, NaN, NaN, NaN, true, NaN, {}, 0, -99.99},
        {"dBm below zero after the offset", NaN, 2, NaN, NaN, true, NaN, {}, 1, -99.99},
    };
    for (const Case& c : cases) {
        CalculationFunction f;
        f.setFixedOffset(c.fixedOffset);
        f.setOffset(c.offset);
        f.setScaleFactor(c.scale);
        f.setDbm(c.dbm);
        // With dBm off this setter is a failed check that throws, so it is called after setDbm and
        // for the dBm rows only.
        if (c.dbm) f.setDbOffset(c.dbOffset);
        f.setDensity(c.density);
        // The reference has to come after the density, because setDensity clears the reference
        // even when the shape is empty.
        if (!std::isnan(c.reference)) f.setReference(c.reference);
        EXPECT_NEAR(f.processedValue(c.in), c.expected, 1e-12) << c.what;
    }
    CalculationFunction f;
    f.setOffset(1);
    f.setScaleFactor(2);
    // Only the scale acts here: 3 * 2 = 6, where processedValue would give (3 - 1) * 2 = 4.
    EXPECT_EQ(f.processedRangeValue(3), 6) << "range values skip the offset";
}

TEST(CalculationFunction, SettersSwitchOffWhatTheyReject) {
    struct Case {
        double in;
        bool accepted;
    };
    // Setter and getter arrive as member pointers, so one loop serves three settings. A new object
    // for each value keeps an accepted one from showing up in the next case.
    auto check = [](auto set, auto get, std::initializer_list<Case> cases, const char* what) {
        for (const Case& c : cases) {
            CalculationFunction f;
            (f.*set)(c.in);
            EXPECT_EQ(!std::isnan((f.*get)()), c.accepted) << what << " " << c.in;
        }
    };
    // A factor of 1 counts as off. The lower bound 0.00001 is still accepted, while the upper
    // bound 10000 is already refused.
    check(&CalculationFunction::setScaleFactor, &CalculationFunction::scaleFactor,
          {{1, false}, {10000, false}, {9999, true}, {0.00001, true}, {0.000009, false}, {-2, false}, {0.5, true}},
          "scale");
    // A reference must be above zero and below 1e7, since readings are divided by it.
    check(&CalculationFunction::setReference, &CalculationFunction::reference,
          {{0, false}, {-1, false}, {1e7, false}, {9999999, true}, {1e-14, true}, {NaN, false}}, "reference");
    // Negative fixed offsets are allowed, but zero means off and a magnitude of 1e7 is refused on
    // both sides.
    check(&CalculationFunction::setFixedOffset, &CalculationFunction::fixedOffset,
          {{0, false}, {-5, true}, {1e7, false}, {-1e7, false}, {3, true}}, "fixed offset");
}

TEST(CalculationFunction, ReferenceAndDensityExcludeEachOther) {
    CalculationFunction f;
    f.setDensity(Density::Circle{10});
    // The area is a hundredth of the square of the sizes: pi / 4 * 10 * 10 / 100 = 0.785.
    EXPECT_NEAR(f.densityArea(), 0.7853981633975, 1e-13);
    f.setReference(2);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(f.density()));
    EXPECT_TRUE(std::isnan(f.densityArea()));
    EXPECT_EQ(f.reference(), 2);
    // Setting an empty density is enough to clear the reference of 2.
    f.setDensity(std::monostate{});
    EXPECT_TRUE(std::isnan(f.reference()));
    f.setDensity(Density::Rectangle{10, 5});
    EXPECT_DOUBLE_EQ(f.densityArea(), 0.5);
    f.setDensity(Density::Circle{0});  // a shape without area changes nothing
    EXPECT_DOUBLE_EQ(f.densityArea(), 0.5);
    f.setReference(-1);  // rejected: the density stays
    EXPECT_DOUBLE_EQ(f.densityArea(), 0.5);
}

TEST(CalculationFunction, ApplyOperationsUseTheCurrentReading) {
    CalculationFunction f;
    f.onSample(sample(5));
    f.applyFixedOffset();
    EXPECT_EQ(f.fixedOffset(), 5);
    f.onSample(sample(7));
    // The reading 7 less the fixed offset 5 leaves 2.
    f.applyOffset();
    EXPECT_EQ(f.offset(), 2) << "the offset is taken after the fixed offset";
    f.setScaleFactor(3);
    // (7 - 5) * 3 = 6. Taking the offset 2 off as well would leave 0, which is not a valid
    // reference.
    f.applyReference();
    EXPECT_EQ(f.reference(), 6) << "fixed offset and scale, not the offset";
    // An infinite reading cannot serve as an offset, so applying it clears the earlier 2.
    f.onSample(sample(Inf));
    f.applyOffset();
    EXPECT_TRUE(std::isnan(f.offset()));

    CalculationFunction d;
    d.setDbm(true);
    d.onSample(sample(0.01));
    // The reading 0.01 is 10 dBm, which becomes the dB offset, so the same reading then shows 0.
    d.applyDbOffset();
    EXPECT_NEAR(d.dbOffset(), 10, 1e-12);
    EXPECT_NEAR(d.processedValue(0.01), 0, 1e-12);
}

TEST(CalculationFunction, DbOffsetWithoutDbmIsAFailedCheck) {
    platform::DebugCapture capture;
    CalculationFunction f;
    EXPECT_THROW(f.setDbOffset(1), platform::ThreadHalt);
    EXPECT_THROW(f.applyDbOffset(), platform::ThreadHalt);
    EXPECT_TRUE(capture.contains(L"FAILED: 'm_dBmOn' == false"));
}

TEST(CalculationFunction, MovingAverageOverWholeIntervals) {
    CalculationFunction f;
    f.setAverageIntervals(2);
    f.onSample(sample(1));
    f.onSample(sample(3));
    f.tick();
    EXPECT_EQ(f.average(), 2);
    f.onSample(sample(10));
    f.tick();
    // Samples are weighted singly: (1 + 3 + 10) / 3. Averaging the two interval averages would
    // give 6 instead.
    EXPECT_EQ(f.average(), 14.0 / 3);
    f.onSample(sample(20));
    f.tick();
    // With a window of two intervals only 10 and 20 remain, and (10 + 20) / 2 = 15.
    EXPECT_EQ(f.average(), 15) << "the first interval left the window";
    f.tick();  // an empty interval keeps the previous average
    EXPECT_EQ(f.average(), 15);
    // The processed reading carries the average in rawValue. An average belongs to no single
    // sample, so time is 0 and frequency is NaN.
    Sample r = f.processedReading();
    EXPECT_EQ(r.rawValue, 15);
    EXPECT_EQ(r.time, 0u);
    EXPECT_TRUE(std::isnan(r.frequency));

    f.onSample(sample(Inf, 2));  // out of range: the window starts over
    f.onSample(sample(4));
    f.tick();
    EXPECT_EQ(f.average(), 4);
}

TEST(CalculationFunction, StatisticsOfProcessedValues) {
    CalculationFunction f;
    f.setStatisticsOn(true);
    f.setScaleFactor(2);
    f.onSample(sample(1));
    auto s = f.statistics();
    EXPECT_EQ(s.count, 1u);
    // A single value has no spread, and the result must be 0 rather than the NaN that dividing by
    // count - 1 would give.
    EXPECT_EQ(s.standardDeviation, 0);
    EXPECT_EQ(s.minimum, 2);
    EXPECT_EQ(s.mean, 2);
    f.onSample(sample(2));
    // Ten samples with non-zero status follow. Six of them raise the overrange count, and none may
    // change the count or the extremes of the valid values.
    for (std::uint32_t status : {1u, 2u, 3u, 4u, 10u, 11u, 6u, 7u, 8u, 9u}) f.onSample(sample(Inf, status));
    s = f.statistics();
    EXPECT_EQ(s.count, 2u);
    EXPECT_EQ(s.overrangeCount, 6u);
    EXPECT_EQ(s.maximum, 4);
    // The scaled values are 2 and 4 with mean 3. The squared deviations add up to 2, divided by
    // count - 1 = 1, so the result is the square root of 2.
    EXPECT_NEAR(s.standardDeviation, std::sqrt(2.0), 1e-12);
    f.resetStatistics();
    s = f.statistics();
    EXPECT_TRUE(std::isnan(s.minimum));
    EXPECT_TRUE(std::isnan(s.maximum));
    f.setStatisticsOn(false);
    // A sample that arrives while statistics are off must not be counted.
    f.onSample(sample(1));
    EXPECT_EQ(f.statistics().count, 0u);
}

TEST(CalculationFunction, PermissionTables) {
    EXPECT_EQ(CalculationFunction::averageStatus(2, 0), 1);
    EXPECT_EQ(CalculationFunction::averageStatus(5, 0), 1);
    EXPECT_EQ(CalculationFunction::averageStatus(3, 11), 1);
    EXPECT_EQ(CalculationFunction::averageStatus(3, 1), 0);
    EXPECT_EQ(CalculationFunction::averageStatus(14, 0), 0);
    EXPECT_EQ(CalculationFunction::fixedOffsetStatus(4, 4, 5), 0);
    EXPECT_EQ(CalculationFunction::fixedOffsetStatus(10, 10, 1), 0);
    EXPECT_EQ(CalculationFunction::fixedOffsetStatus(11, 2, 1), 1);
    EXPECT_EQ(CalculationFunction::fixedOffsetStatus(3, 2, 1), 2);
    EXPECT_EQ(CalculationFunction::referenceStatus(2, 12, false), 1);
    EXPECT_EQ(CalculationFunction::referenceStatus(2, 3, false), 2);
    EXPECT_EQ(CalculationFunction::referenceStatus(2, 2, true), 0);
    EXPECT_EQ(CalculationFunction::referenceStatus(9, 9, false), 0);
    EXPECT_EQ(CalculationFunction::densityStatus(16, false), 1);
    EXPECT_EQ(CalculationFunction::densityStatus(13, false), 0);
    // The capture starts here so that the exact comparison below sees the lines of these three
    // calls alone. An unknown mode answers 0, the same as a known one that is refused, and the
    // printed line tells them apart.
    platform::DebugCapture capture;
    EXPECT_EQ(CalculationFunction::averageStatus(1, 0), 0);
    EXPECT_EQ(CalculationFunction::referenceStatus(6, 6, false), 0);
    EXPECT_EQ(CalculationFunction::densityStatus(15, false), 0);
    EXPECT_EQ(capture.lines(), (std::vector<std::wstring>{
                                   L"CalculationFunction::averageStatus Unknown measurement mode 1",
                                   L"CalculationFunction::referenceStatus Unknown measurement mode 6",
                                   L"CalculationFunction::densityStatus Unknown measurement mode 15"}));
}
