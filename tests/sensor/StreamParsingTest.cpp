// Stream text into readings, by measuring mode, and the readings through
// the math chain.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <variant>

#include "core/CalculationFunction.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "sensor/StreamParser.h"
#include "sim/HeadProfiles.h"
#include "tests/sensor/ManagerHarness.h"

namespace {

// Stands for a frequency that the line did not give. NaN compares unequal even to itself, so the
// checks on it go through same() or std::isnan.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Host time in microseconds, given to every block of text. The first stamped reading after the
// extender starts takes this value itself, so expected times are readTime plus the module's own
// spacing.
constexpr std::uint64_t readTime = 5'000'000;

// Fixes the host's read time, so any difference between two reading times comes from the "T"
// stamps in the text and not from the host clock.
struct Head : ScriptedHead {
    explicit Head(const Replies& changes) : ScriptedHead(changes) {}
    void stream(const std::string& text) { ScriptedHead::stream(text, readTime); }
};

// Builds an "MM 0" answer: the current mode, then the modes the head offers. modeList(4) gives "*4
// 2 3 4 5 10 14".
std::string modeList(int current) { return "*" + std::to_string(current) + " 2 3 4 5 10 14"; }

// The defaults are what a line leaves when it lacks the key: no frequency, no valid position and
// time 0. A row therefore names fields only up to the last one it cares about.
struct Reading {
    double value = 0;
    std::uint32_t status = 0;
    double frequency = NaN;
    bool positionValid = false;
    std::uint32_t flags = 0;
    double x = 0, y = 0, size = 0;
    std::uint64_t time = 0;
};
// Expected report of modes 4 and 10. Mode 4 needs two counts after the value; mode 10 needs one,
// which lands in second while first stays 0.
struct Exposure {
    double value = 0;
    std::uint32_t status = 0;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};
using Report = std::variant<Reading, Exposure>;

// Exact equality that also takes two NaNs as equal, which EXPECT_EQ on doubles would refuse.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Each row streams its text in one mode and lists the reports in order. Numbers after "T" and "F"
// are hexadecimal: stamps 5 and 10 are 5 and 16, so the second reading comes 11 µs after the
// first. Flags that are negative or wider than 32 bits end as 0xFFFFFFFF. A status word gives
// value 0 and its code, and keys after it are still read, as the "T" in "*WAITING T 5" shows.
TEST(StreamParsing, LinesByMeasuringMode) {
    platform::FakeBoard board;
    const struct {
        int mode;
        std::string text;
        std::vector<Report> reports;
    } cases[] = {
        {2, "*1.234E-3 T 1A2B3C F 0 X 0.5 Y -0.25 S 1.1\n",
         {Reading{0.001234, 0, NaN, true, 0, 0.5, -0.25, 1.1, readTime}}},
        {2, "*Over T 10\n", {Reading{0, 2, NaN, false, 0, 0, 0, 0, readTime}}},
        {2, "*PEAK OVER\n", {Reading{0, 10}}},
        {2, "*ENERGY OVER\n", {Reading{0, 11}}},
        {2, "*overload\n", {Reading{0, 3}}},  // "load" is a key, skipped
        {2, "*SAT\n*RESET\n*WAITING\n*TIMEOUT\n", {Reading{0, 4}, Reading{0, 6}, Reading{0, 7}, Reading{0, 9}}},
        {2, "123\n*\n*   \n", {}},
        {2, "*FREQ 10\n", {}},
        {2, "*1.0 FREQ 10\n", {Reading{1.0, 0, 10.0}}},
        {2, "*1.0 FREQ\r\n", {Reading{1.0}}},  // the carriage return stays: "FREQ\r" is no key
        {2, "*2.5 T 10\r\n", {Reading{2.5, 0, NaN, false, 0, 0, 0, 0, readTime}}},
        {2, "*1 Q 5 X 2 F\n", {Reading{1, 0, NaN, true, 0, 2}}},  // an unknown key and a value missing
        {2, "*1 F 80008000\n*1 F -1\n*1 F 1FFFFFFFF\n",
         {Reading{1, 0, NaN, true, 0x80008000u}, Reading{1, 0, NaN, true, 0xFFFFFFFFu},
          Reading{1, 0, NaN, true, 0xFFFFFFFFu}}},
        {2, "*x1\n*7e2xyz\n", {Reading{700}}},  // a line whose number cannot be read is dropped
        {2, "  \n*1\n\n*2", {Reading{1}, Reading{2}}},
        {3, "*WAITING T 5\n*2.5E-3 T 10\n",
         {Reading{0, 7, NaN, false, 0, 0, 0, 0, readTime}, Reading{2.5e-3, 0, NaN, false, 0, 0, 0, 0, readTime + 11}}},
        {5, "*0.1 F 0 X 0.52 Y -0.31 S 2.10\n", {Reading{0.1, 0, NaN, true, 0, 0.52, -0.31, 2.10}}},
        {14, "*250 FREQ 10.0\n", {Reading{250, 0, 10.0}}},
        {4, "*5.5 3 7\n", {Exposure{5.5, 0, 3, 7}}},
        {4, "*5.5 3\n", {}},
        {4, "*5.5\n*abc 3 7\n", {}},
        {4, "*RESET\n", {Exposure{0, 6}}},
        {10, "*5.5 7\n", {Exposure{5.5, 0, 0, 7}}},
        {10, "*5.5\n", {}},
        {10, "*SUMMING\n", {Exposure{0, 8}}},
        {10, "*1.5 2\n*2.5 3\n", {Exposure{1.5, 0, 0, 2}, Exposure{2.5, 0, 0, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ": " + c.text);
        // A new head for each row starts with empty event lists and a fresh timestamp extender, so
        // no row depends on the one before.
        Head head(Replies{{"MM 0", modeList(c.mode)}});
        head.stream(c.text);
        // Readings and exposures arrive in separate lists, so each kind has its own index. The
        // order between the two kinds is not compared.
        std::size_t reading = 0, exposure = 0;
        // Must stop the row on a mismatch, since the loop below indexes the lists by the expected
        // reports.
        ASSERT_EQ(head.events.events.size(), c.reports.size() + 1);  // after the settings' event
        for (const Report& r : c.reports) {
            if (const Reading* want = std::get_if<Reading>(&r)) {
                ASSERT_LT(reading, head.events.readings.size());
                const AmReading& got = head.events.readings[reading++];
                EXPECT_DOUBLE_EQ(got.value, want->value);
                EXPECT_EQ(got.status, want->status);
                EXPECT_TRUE(same(got.frequency, want->frequency)) << got.frequency;
                EXPECT_EQ(got.positionValid, want->positionValid);
                EXPECT_EQ(got.flags, want->flags);
                EXPECT_DOUBLE_EQ(got.x, want->x);
                EXPECT_DOUBLE_EQ(got.y, want->y);
                EXPECT_DOUBLE_EQ(got.size, want->size);
                EXPECT_EQ(got.time, want->time);
                // The parser leaves rawValue at 0; the math chain fills it in its processed
                // reading.
                EXPECT_EQ(got.rawValue, 0.0);
            } else {
                const Exposure& expected = std::get<Exposure>(r);
                ASSERT_LT(exposure, head.events.exposures.size());
                const AmExposureRecord& got = head.events.exposures[exposure++];
                EXPECT_DOUBLE_EQ(got.value, expected.value);
                EXPECT_EQ(got.status, expected.status);
                EXPECT_EQ(got.firstCount, expected.first);
                EXPECT_EQ(got.secondCount, expected.second);
                EXPECT_EQ(got.time, 0u);
                EXPECT_TRUE(std::isnan(got.frequency));
            }
        }
        // Both lists must be used up, so a report of the wrong kind cannot slip through on the
        // total count alone.
        EXPECT_EQ(reading, head.events.readings.size());
        EXPECT_EQ(exposure, head.events.exposures.size());
    }
}

TEST(StreamParsing, TimeStampsGoThroughTheExtender) {
    platform::FakeBoard board;
    Head head(Replies{});
    // Both lines arrive in one block with the same host time, yet the readings lie 100 µs apart:
    // the spacing follows the module's clock.
    head.stream("*1 T 64\n*2 T C8\n");  // 100 and 200 µs of the module's clock
    ASSERT_EQ(head.events.readings.size(), 2u);
    EXPECT_EQ(head.events.readings[0].time, readTime);
    EXPECT_EQ(head.events.readings[1].time, readTime + 100);
    // Starting the stream again starts the extender again.
    head.manager.startStreaming(true);
    // Hexadecimal 12C is 300. Had the extender kept its state, this reading would fall at readTime
    // + 200; after the restart it is again the first one and takes the host time.
    head.stream("*3 T 12C\n");
    EXPECT_EQ(head.events.readings[2].time, readTime);
}

TEST(StreamParsing, WithoutAModeNothingIsRead) {
    platform::FakeBoard board;
    platform::DebugCapture debug;
    // The "HI" answer identifies another kind of head, which ends up with no measurement mode. Its
    // stream text is dropped with a debug message instead of being parsed.
    Head energyHead(Replies{{"HI", "*" + sim::identification("PY", "1", "PY", 2)}});
    energyHead.stream("*1.0\n");
    EXPECT_TRUE(energyHead.events.readings.empty());
    EXPECT_TRUE(debug.contains(L"Streaming: Readings with no measurement mode!\r\n"));

    // A head that listed no mode streams as in the tagged format.
    Head noModes(Replies{{"MM 0", "*2"}});
    // The answer "*2" names a current mode but lists none. The setting object still exists and
    // reports mode 1, and the "FREQ" key below is read as in a tagged line.
    ASSERT_NE(noModes.manager.settings().measuringMode, nullptr);
    EXPECT_EQ(noModes.manager.measuringMode(), 1u);
    noModes.stream("*1.5 FREQ 3\n");
    ASSERT_EQ(noModes.events.readings.size(), 1u);
    EXPECT_EQ(noModes.events.readings[0].frequency, 3.0);
}

// Calls the parser directly, with lines that lack the leading star of the stream text. The "X" key
// starts 303 characters in, so a fixed buffer of 256 would lose it.
TEST(StreamParsing, LongLinesAreReadWhole) {
    AmReading reading;
    TimestampExtender timestamps;
    const std::string line = "1.5" + std::string(300, ' ') + "X 4";
    ASSERT_TRUE(StreamParser::parseTaggedLine(line, 0, timestamps, reading));
    EXPECT_EQ(reading.x, 4.0);
    std::size_t length = 0;
    // statusWord returns the code and writes the length of the match, here the 9 characters of
    // "PEAK OVER", so parsing can go on behind the word.
    EXPECT_EQ(StreamParser::statusWord("PEAK OVER T 1", length), 10u);
    EXPECT_EQ(length, 9u);
    // A word matches as a prefix, so "Overall" counts as "Over". Case matters: "Over" is 2, "over"
    // is 3, and "peak over" matches nothing.
    EXPECT_EQ(StreamParser::statusWord("Overall", length), 2u);
    EXPECT_EQ(StreamParser::statusWord("peak over", length), 0u);
}

// The readings the Brain hands to the math chain: the sensor's stream
// through the manager into CalculationFunction.
TEST(StreamParsing, ReadingsThroughTheMathChain) {
    platform::FakeBoard board;
    Head head(Replies{});
    CalculationFunction chain;
    // Passes on each reading as its event fires, which relies on the reading being in the list by
    // then. The lambda holds chain by reference, so chain must outlive its use here.
    head.events.onEvent = [&](const std::string& event) {
        if (event == "trackReceived") chain.onSample(head.events.readings.back());
    };

    // A moving average over two whole intervals, one stream block each.
    chain.setAverageIntervals(2);
    head.stream("*1\n*3\n");
    chain.tick();
    EXPECT_EQ(chain.average(), 2.0);
    // The average is taken over readings, not over interval means: (1 + 3 + 10) / 3, where the
    // means 2 and 10 would give 6.
    head.stream("*10\n");
    chain.tick();
    EXPECT_EQ(chain.average(), 14.0 / 3);
    // The window holds two intervals, so the block with 1 and 3 drops out and (10 + 20) / 2
    // remains.
    head.stream("*20\n");
    chain.tick();
    EXPECT_EQ(chain.average(), 15.0);
    chain.tick();  // an interval without readings keeps the average
    EXPECT_EQ(chain.average(), 15.0);
    EXPECT_EQ(chain.processedReading().rawValue, 15.0);

    // Statistics of one reading, then the statuses that count as overrange.
    CalculationFunction statistics;
    // Replaces the first handler, so chain gets no more samples and the new object counts from
    // zero.
    head.events.onEvent = [&](const std::string& event) {
        if (event == "trackReceived") statistics.onSample(head.events.readings.back());
    };
    statistics.setStatisticsOn(true);
    head.stream("*2.5 T 10\n");
    // s is a copy of the figures at this moment and has to be fetched again after more text is
    // streamed.
    auto s = statistics.statistics();
    EXPECT_EQ(s.count, 1u);
    // A single sample must give 0, not the NaN that a division by count - 1 would produce.
    EXPECT_EQ(s.standardDeviation, 0.0);
    EXPECT_EQ(s.minimum, 2.5);
    EXPECT_EQ(s.maximum, 2.5);
    EXPECT_EQ(s.mean, 2.5);
    // The first five lines count as overrange; the last four count neither there nor as samples.
    // Their value of 0 must not reach the mean or the minimum.
    head.stream("*Over\n*over\n*SAT\n*PEAK OVER\n*ENERGY OVER\n*WAITING\n*SUMMING\n*RESET\n*TIMEOUT\n");
    s = statistics.statistics();
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(s.overrangeCount, 5u);
    EXPECT_EQ(s.mean, 2.5);
}

}  // namespace
