/*
 * Feeds made-up readings to LogColumns and checks which lines come out, with what time stamp and
 * column text, and when the run ends. Each test builds a LogSettings, hands it to a ColumnRun, and
 * compares the lines collected there. The run's start time lives in ColumnRun and reaches the
 * column writer through a pointer in the settings, because it isn't known until the first reading
 * arrives. Expected text is compared exactly, blanks and tabs included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logging/LogColumns.h"
#include "logging/LogSettings.h"
#include "tests/logging/LogTestData.h"

namespace {

// Takes milliseconds and passes on a thousand times that, the unit of AmReading::time; feed
// divides by 1000 to get back. The fixed 0.5 makes the raw column half of the function column.
AmReading reading(std::uint64_t timeMs, double value, std::uint32_t status = 0) {
    return logtest::readingAt(timeMs * 1000, value, status, 0.5);
}

struct Line {
    std::uint64_t timeMs;
    std::string columns;
    bool operator==(const Line&) const = default;
};

// Runs readings through the column writer as the log writer does: the first
// reading's time is the start, a reading whose columns are only blanks and
// tabs leaves no line, and the run ends at the stop condition.
struct ColumnRun {
    explicit ColumnRun(LogSettings s) : settings(s) {
        // Points into this very object, so a copied ColumnRun would still refer to the start of
        // the one it was copied from.
        settings.startTime = &start;
        columns.begin(settings);
    }

    void feed(const std::vector<AmReading>& readings, bool functions = false) {
        for (const AmReading& r : readings) {
            if (ended) return;
            if (first) {
                // Has to be set before the first write, since begin ran while start was still 0.
                start = r.time;
                first = false;
            }
            std::string text;
            ended = columns.write(text, r, functions) == LogColumns::stopConditionMet;
            // Checked after ended is set, because the reading that meets the stop condition can
            // still produce a line, such as a last average.
            if (text.find_first_not_of(" \t") != std::string::npos) lines.push_back({r.time / 1000, text});
        }
    }

    LogSettings settings;
    std::uint64_t start = 0;
    bool first = true;
    bool ended = false;
    LogColumns columns;
    std::vector<Line> lines;
};

// n lands in storeAllReadings, which is the stretch length when storing every nth reading and also
// multiplies points in the stop count. The duration and interval are in seconds.
LogSettings settings(std::uint32_t stop, std::uint32_t store, std::uint32_t rate, std::uint32_t n = 1,
                     std::uint32_t points = 0, std::uint32_t duration = 0, std::uint32_t interval = 0) {
    LogSettings s;
    s.stopMode = stop;
    s.storeMode = store;
    s.storageRate = rate;
    s.storeAllReadings = n;
    s.numberOfReadings = points;
    s.duration = duration;
    s.interval = interval;
    return s;
}

std::vector<AmReading> series(int count, std::uint64_t stepMs = 100) {
    std::vector<AmReading> out;
    // Counts from 1, so a value names its reading: 11e-3 is reading 11, at 1100 ms.
    for (int i = 1; i <= count; ++i) out.push_back(reading(i * stepMs, i * 1e-3));
    return out;
}

std::string value(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %.3e \t", v);
    return buf;
}

}  // namespace

TEST(LogColumns, EveryReadingUntilThePointCount) {
    // Seven readings against a target of five: the fifth is written and also ends the run, so the
    // last line is at 500 ms.
    ColumnRun run(settings(LogSettings::stopAfterReadings, LogSettings::storeEveryReading, 1, 1, 5));
    run.feed(series(7));
    ASSERT_EQ(run.lines.size(), 5u);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.lines.back(), (Line{500, value(5e-3)}));
    EXPECT_EQ(run.columns.percent(), 100u);
}

TEST(LogColumns, EveryNthSampleCarriesTheFirstOfEachStretch) {
    ColumnRun run(settings(LogSettings::stopManually, LogSettings::storeEveryNth, LogSettings::storeSample, 10));
    run.feed(series(25));
    // The third stretch has just readings 21 to 25, yet it has its line, as a sample is taken when
    // a stretch opens.
    EXPECT_EQ(run.lines, (std::vector<Line>{{100, value(1e-3)}, {1100, value(11e-3)}, {2100, value(21e-3)}}));
}

TEST(LogColumns, EveryNthAverageClosesEachStretchWithItsMean) {
    ColumnRun run(settings(LogSettings::stopManually, LogSettings::storeEveryNth, LogSettings::storeAverage, 10));
    run.feed(series(25), true);
    // Readings 1..10 average 5.5e-3 (raw values are half), stamped with reading 10.
    EXPECT_EQ(run.lines, (std::vector<Line>{{1000, value(2.75e-3) + value(5.5e-3)},
                                           {2000, value(7.75e-3) + value(15.5e-3)}}));
}

TEST(LogColumns, IntervalSamplesStayOnTheGrid) {
    ColumnRun run(settings(LogSettings::stopManually, LogSettings::storePerInterval, LogSettings::storeSample, 1, 0, 0, 1));
    std::vector<AmReading> readings;
    // Steps of 300 ms never land on 1000 or 2000, so the samples have to be late: 1200 is the
    // first at or after 1000, 2100 the first at or after 2000. Measuring each second from the
    // previous line instead would give 1200, 2400, 3600.
    for (std::uint64_t t = 0; t <= 4000; t += 300) readings.push_back(reading(10'000 + t, 1.0));
    run.feed(readings);
    std::vector<std::uint64_t> times;
    for (const Line& l : run.lines) times.push_back(l.timeMs - 10'000);
    EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 1200, 2100, 3000}));
}

TEST(LogColumns, AStretchOfOverReadingsWritesTheOverTexts) {
    ColumnRun run(settings(LogSettings::stopManually, LogSettings::storeEveryNth, LogSettings::storeAverage, 3));
    run.feed({reading(100, 0, 2), reading(200, 0, 2), reading(300, 0, 4)});
    // Statuses 2 and 4 share a text, so the mixed stretch gives one over text in place of an
    // average, stamped with its third reading.
    EXPECT_EQ(run.lines, (std::vector<Line>{{300, "  Over       \t"}}));
}

TEST(LogColumns, TheReadingThatEndsADurationIsNotWritten) {
    ColumnRun run(settings(LogSettings::stopAfterDuration, LogSettings::storeEveryReading, 1, 1, 0, 60));
    // The clock starts at the first reading, 1000 ms, so 60 seconds are up at exactly 61,000 ms.
    // The reading at 62,000 ms is no longer passed to the writer.
    run.feed({reading(1000, 1), reading(30'000, 2), reading(61'000, 3), reading(62'000, 4)});
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.lines, (std::vector<Line>{{1000, value(1)}, {30'000, value(2)}}));
}

TEST(LogColumns, ADurationEndsWithThePendingAverage) {
    // The interval of 100 s outlasts the duration of 60 s, so the line can come only from the end
    // of the run. Including the last reading would give 2.667 rather than 1.5.
    ColumnRun run(settings(LogSettings::stopAfterDuration, LogSettings::storePerInterval, LogSettings::storeAverage, 1, 0,
                     60, 100));
    run.feed({reading(0, 1), reading(20'000, 2), reading(60'000, 5)});
    // The first reading starts the sums; the last one ends the run, so the
    // average of the first two goes onto its line.
    EXPECT_EQ(run.lines, (std::vector<Line>{{60'000, value(1.5)}}));
}

TEST(LogColumns, StatusTextsInOneAndTwoColumns) {
    struct Case {
        std::uint32_t status;
        const char* text;
    };
    const Case cases[] = {{1, "  Over       \t"},   {2, "  Over       \t"}, {3, "  Over       \t"},
                          {4, "  Over       \t"},   {9, "  Over       \t"}, {10, "  Over       \t"},
                          {11, "  Over       \t"},  {5, "  Missed     \t"}, {6, "  ---        \t"},
                          {7, "  ---        \t"},   {8, "  ---        \t"}, {12, "  ---        \t"}};
    for (const Case& c : cases) {
        for (bool functions : {false, true}) {
            ColumnRun run(settings(LogSettings::stopManually, LogSettings::storeEveryReading, 1));
            // The value is 1 in each case, so the check also shows that a non-zero status replaces
            // the number, in both columns when functions are on.
            run.feed({reading(1, 1, c.status)}, functions);
            ASSERT_EQ(run.lines.size(), 1u);
            EXPECT_EQ(run.lines[0].columns, functions ? std::string(c.text) + c.text : c.text) << c.status;
        }
    }
}

TEST(LogColumns, PositionColumnsOnlyForReadingsWithAPosition) {
    ColumnRun run(settings(LogSettings::stopManually, LogSettings::storeEveryReading, 1));
    AmReading plain = reading(1, 1);
    AmReading placed = reading(2, 1);
    placed.positionValid = true;
    placed.x = 0.5;
    placed.y = -1.25;
    placed.size = 2;
    AmReading unknownPosition = placed;
    unknownPosition.time = 3000;
    // Bit 15 blanks x and y together but leaves the size; bit 31, below, blanks the size alone.
    // The placeholders keep later columns in place, whereas a reading without a position gets no
    // such columns.
    unknownPosition.flags = 1u << 15;
    AmReading unknownSize = placed;
    unknownSize.time = 4000;
    unknownSize.flags = 1u << 31;
    run.feed({plain, placed, unknownPosition, unknownSize});
    ASSERT_EQ(run.lines.size(), 4u);
    EXPECT_EQ(run.lines[0].columns, value(1));
    EXPECT_EQ(run.lines[1].columns, value(1) + value(0.5) + value(-1.25) + value(2));
    EXPECT_EQ(run.lines[2].columns, value(1) + "  ---        \t  ---        \t" + value(2));
    EXPECT_EQ(run.lines[3].columns, value(1) + value(0.5) + value(-1.25) + "  ---        \t");
}

TEST(LogColumns, ADecimationOfZeroCountsAsOne) {
    ColumnRun every(settings(LogSettings::stopManually, LogSettings::storeEveryNth, LogSettings::storeSample, 0));
    every.feed(series(3));
    EXPECT_EQ(every.lines.size(), 3u);

    // The stop count is points times decimation, so the zero has to count as one here too: 3 x 1
    // readings end the run, where 3 x 0 would leave no target.
    ColumnRun counted(settings(LogSettings::stopAfterReadings, LogSettings::storeEveryNth, LogSettings::storeAverage, 0, 3));
    counted.feed(series(6));
    EXPECT_TRUE(counted.ended);
    EXPECT_EQ(counted.columns.percent(), 100u);
}

TEST(LogColumns, PointCountsBeyondThirtyTwoBits) {
    LogSettings s = settings(LogSettings::stopAfterReadings, LogSettings::storeEveryReading, 1, 1000, 10'000'000);
    // Set before ColumnRun is built, as its constructor copies the settings and calls begin.
    s.count = 4'294'967'295u;  // as after 2^32 - 1 readings
    ColumnRun run(s);
    run.feed({reading(1, 1), reading(2, 1)});
    // The target 1000 x 10,000,000 cut to 32 bits would be 1,410,065,408, already passed, and the
    // run would end at once. A count cut the same way would show 0 percent.
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.columns.percent(), 42u);  // 2^32 + 1 of 10^10
}

TEST(LogColumns, PercentOfAPointCount) {
    ColumnRun run(settings(LogSettings::stopAfterReadings, LogSettings::storeEveryReading, 1, 2, 4));
    run.feed(series(3));
    // 37.5 is cut down, not rounded.
    EXPECT_EQ(run.columns.percent(), 37u);  // 3 of 8
}
