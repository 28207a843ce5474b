// The line graph and the pulse chart: rows of values, the sweep over a page
// with its blank band and head, stamps that add nothing, a new scale drawn
// from the kept values, grid lines, bins and the scrolled display, resets,
// and the values from outside that must not divide by zero.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>

#include "ElementFixture.h"
#include "core/CTimeStamp.h"
#include "ui/elements/ScriptLineGraphElement.h"
#include "ui/elements/ScriptPulseChartElement.h"

using namespace platform::gdi;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr COLORREF BACK = 0xFFFFFF;

class PlotElementsTest : public elementtest::ElementFixture {
protected:
    // Plots 100 x 50 at (11, 10): the axes take the left column and the last row.
    static constexpr RECT rect{10, 10, 111, 61};

    template <typename Element>
    Element& plot(const std::string& type, const std::string& members = "") {
        auto& e = loadAs<Element>(R"({"Type": ")" + type + R"(", "ScaleMin": {"'Bind": "Min"},
            "ScaleMax": {"'Bind": "Max"}, "Value": {"'Bind": "V"}, "TimeStamp": {"'Bind": "T"},
            "ResetDisplay": {"'Bind": "R"})" + members + "}");
        measure(101, 51);
        return e;
    }
    void scale(double min, double max) {
        setBound<double>(L"Min", min);
        setBound<double>(L"Max", max);
    }
    // A value and then its stamp, as the screens send them.
    void push(double value, double seconds) {
        setBound<double>(L"V", value);
        setBound<CTimeStamp>(L"T", CTimeStamp::ofSample(static_cast<std::int64_t>(seconds * 1e6)));
    }
    void repaint() {
        canvas.fill(sentinel);
        paint(rect);
    }
    // The rows of plot column x drawn in ForeColor.
    std::set<int> inkRows(int x) const {
        std::set<int> rows;
        for (int y = 0; y < 50; ++y)
            if (canvas.at(11 + x, 10 + y) == fore) rows.insert(y);
        return rows;
    }
    static int rowOf(double v, double min, double max) { return Ui::ScriptPlotElement::rowOf(v, min, max, 50); }
};

TEST_F(PlotElementsTest, RowsOfValues) {
    struct Case {
        double value, min, max;
        int row;
    } cases[] = {
        {0, 0, 10, 49},   {10, 0, 10, 0},  {5, 0, 10, 24},     {11, 0, 10, 0},   {-1, 0, 10, 49},
        {3, 3, 3, 49},    {NaN, 0, 10, 49}, {-4, -5, -3, 24},  {9.99, 0, 10, 0}, {0.01, 0, 10, 49},
        {1e308, 0, 1, 0}, {2, 10, 0, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(rowOf(c.value, c.min, c.max), c.row) << c.value << " on " << c.min << ".." << c.max;
    EXPECT_EQ(Ui::ScriptPlotElement::rowOf(5, 0, 10, 0), 0) << "a plot without height";
}

TEST_F(PlotElementsTest, ATenSecondPageAtOneValueASecond) {
    scale(0, 10);
    plot<Ui::ScriptLineGraphElement>("LineGraph", R"(, "Duration": 10)");
    const int low = rowOf(2, 0, 10);
    const int high = rowOf(8, 0, 10);
    for (int s = 0; s <= 10; ++s) push(2, 100 + s);
    repaint();
    EXPECT_TRUE(untouchedOutside(rect));
    EXPECT_EQ(inkRows(50), std::set<int>{low});
    // The value 10 s after the first is still on this page, at its right edge.
    EXPECT_EQ(inkRows(99), std::set<int>{low});
    EXPECT_EQ(canvas.at(10, 30), fore) << "the y axis";
    EXPECT_EQ(canvas.at(60, 60), fore) << "the x axis";

    // 11 s: a new page from the left, the old trace kept but for the first column.
    push(8, 111);
    push(8, 112);
    repaint();
    EXPECT_EQ(inkRows(0), std::set<int>{high});
    EXPECT_TRUE(inkRows(5).count(high));
    // Ahead of the newest point (x 10): the head, rows high-2 to high+1, in a blank band to x 20.
    for (int x = 11; x <= 20; ++x) EXPECT_EQ(inkRows(x), (std::set<int>{high - 2, high - 1, high, high + 1})) << x;
    EXPECT_EQ(inkRows(21), std::set<int>{low}) << "the old trace beyond the band";
    EXPECT_EQ(inkRows(80), std::set<int>{low});
}

TEST_F(PlotElementsTest, StampsThatAddNothing) {
    scale(0, 10);
    auto& graph = plot<Ui::ScriptLineGraphElement>("LineGraph");
    push(1, 5);
    EXPECT_EQ(graph.sampleCount(), 1u);
    EXPECT_EQ(routeOf([&] { push(2, 5); }), "none") << "the same stamp again";
    push(NaN, 6);
    setBound<CTimeStamp>(L"T", CTimeStamp::ofSample(0));
    setBound<double>(L"V", 1);
    setBound<CTimeStamp>(L"T", CTimeStamp::ofSample(999));  // under a millisecond
    setBound<CTimeStamp>(L"T", CTimeStamp(2024, 1, 2, 3, 4, 5));  // a calendar stamp has no sample time
    EXPECT_EQ(graph.sampleCount(), 1u);
    EXPECT_EQ(routeOf([&] { push(3, 7); }), "foreground");
    EXPECT_EQ(graph.sampleCount(), 2u);

    // Time going back (the module restarted) starts the trace anew at the left.
    push(4, 2);
    EXPECT_EQ(graph.sampleCount(), 1u);
    repaint();
    const int y = rowOf(4, 0, 10);
    EXPECT_TRUE(inkRows(0).empty());
    EXPECT_EQ(inkRows(1), (std::set<int>{y - 2, y - 1, y, y + 1})) << "only the head";
    EXPECT_TRUE(inkRows(11).empty());
}

TEST_F(PlotElementsTest, ANewScaleRedrawsFromTheKeptValuesWithoutALineAcrossThePageStart) {
    scale(0, 10);
    plot<Ui::ScriptLineGraphElement>("LineGraph", R"(, "Duration": 10)");
    for (int s = 0; s <= 10; ++s) push(s < 5 ? 2 : 15, 100 + s);  // above the scale: drawn on row 0
    for (int s = 11; s <= 13; ++s) push(8, 100 + s);              // the next page from 111 s
    scale(0, 20);
    repaint();
    const int low = rowOf(2, 0, 20);
    const int over = rowOf(15, 0, 20);
    const int high = rowOf(8, 0, 20);
    EXPECT_EQ(inkRows(5), std::set<int>{high});
    // Values of the previous page (from 103 s on) keep their place behind the newest one.
    EXPECT_TRUE(inkRows(25).count(low));
    // The value over the old scale is kept as it came, not as it was cut; and
    // nothing joins the previous page's last point to this page's first.
    for (int x = 41; x < 90; ++x) EXPECT_EQ(inkRows(x), std::set<int>{over}) << x;

    // A new size keeps the trace too.
    measure(101, 51);
    repaint();
    EXPECT_EQ(inkRows(5), std::set<int>{high});
    EXPECT_EQ(inkRows(60), std::set<int>{over});
}

TEST_F(PlotElementsTest, GridLinesAtTheirLevels) {
    scale(-5, 5);
    plot<Ui::ScriptLineGraphElement>("LineGraph", R"(, "HGridLines": [0, 50, 100])");
    repaint();
    EXPECT_TRUE(untouchedOutside(rect));
    for (int row : {49, 24, 0}) {
        int ink = 0, gaps = 0;
        for (int x = 11; x < 111; ++x) {
            ink += canvas.at(x, 10 + row) == fore;
            gaps += canvas.at(x, 10 + row) == BACK;
        }
        EXPECT_GT(ink, 50) << row;
        EXPECT_GT(gaps, 20) << row << ": dashed, the gaps in BackColor";
    }
    EXPECT_EQ(inkRows(39), (std::set<int>{0, 24, 49})) << "no other row";
}

TEST_F(PlotElementsTest, ResetsAndDurationsFromOutside) {
    auto& graph = plot<Ui::ScriptLineGraphElement>("LineGraph");
    EXPECT_EQ(graph.durationSeconds(), 20);
    push(1, 1);
    setBound<bool>(L"R", true);
    EXPECT_EQ(graph.sampleCount(), 0u);
    push(1, 2);
    setBound<bool>(L"R", false);
    EXPECT_EQ(graph.sampleCount(), 0u) << "back to false resets too";

    auto& bound = plot<Ui::ScriptLineGraphElement>("LineGraph", R"(, "Duration": {"'Bind": "D"})");
    struct Case {
        double duration;
        int seconds;
    } cases[] = {{60, 60}, {0, 1}, {-5, 1}, {NaN, 1}, {0.5, 1}, {1e12, 86400}, {240.9, 240}};
    double t = 1000;
    for (const Case& c : cases) {
        push(1, t += 1);
        setBound<double>(L"D", c.duration);
        EXPECT_EQ(bound.durationSeconds(), c.seconds) << c.duration;
        EXPECT_EQ(bound.sampleCount(), 0u);
        push(1, t += 1);
        push(1, t += 0.5);
        repaint();  // no division by zero anywhere
    }
}

TEST_F(PlotElementsTest, FourBinsAndFivePulsesShowBinsOneTwoThreeAndZero) {
    scale(0, 5);
    auto& chart = plot<Ui::ScriptPulseChartElement>("PulseChart", R"(, "BinCount": 4)");
    ASSERT_EQ(chart.binCount(), 4);
    // Bins 25 pixels wide; a bar leaves the bin's last column free.
    EXPECT_EQ(chart.binRect(1, 5), (RECT{25, 0, 49, 50}));
    const auto barTops = [&] {
        std::vector<int> tops;
        for (int slot = 0; slot < 4; ++slot) {
            const std::set<int> rows = inkRows(slot * 25 + 10);
            tops.push_back(rows.empty() ? -1 : *rows.begin());
            EXPECT_TRUE(inkRows(slot * 25 + 24).empty()) << "the gap after slot " << slot;
        }
        return tops;
    };
    for (int p = 1; p <= 3; ++p) push(p, p);
    repaint();
    EXPECT_EQ(barTops(), (std::vector<int>{rowOf(1, 0, 5), rowOf(2, 0, 5), rowOf(3, 0, 5), -1}));
    push(4, 4);
    repaint();
    EXPECT_EQ(barTops(), (std::vector<int>{rowOf(1, 0, 5), rowOf(2, 0, 5), rowOf(3, 0, 5), rowOf(4, 0, 5)}));
    push(5, 5);
    repaint();
    EXPECT_EQ(chart.currentBin(), 0);
    EXPECT_EQ(barTops(), (std::vector<int>{rowOf(2, 0, 5), rowOf(3, 0, 5), rowOf(4, 0, 5), rowOf(5, 0, 5)}));
    EXPECT_TRUE(untouchedOutside(rect));

    // After a wrap the oldest bin lies behind the newest: a new scale draws them in their bins.
    push(0.5, 6);
    scale(0, 10);
    repaint();
    EXPECT_EQ(barTops(), (std::vector<int>{rowOf(3, 0, 10), rowOf(4, 0, 10), rowOf(5, 0, 10), rowOf(0.5, 0, 10)}));
}

TEST_F(PlotElementsTest, PulseChartScaleResetAndBinCounts) {
    scale(0, 4);
    auto& chart = plot<Ui::ScriptPulseChartElement>("PulseChart", R"(, "BinCount": {"'Bind": "B"})");
    EXPECT_EQ(chart.binCount(), 50) << "a count not sent yet";
    setBound<double>(L"B", 50);
    for (int p = 1; p <= 3; ++p) push(p, p);
    scale(0, 8);
    repaint();
    for (int bin = 0; bin < 3; ++bin) {
        const RECT r = chart.binRect(bin, bin + 1);
        EXPECT_EQ(r.top, rowOf(bin + 1, 0, 8));
        EXPECT_EQ(*inkRows(r.left).begin(), r.top) << bin;
    }
    EXPECT_TRUE(inkRows(chart.binRect(3, 1).left).empty());

    EXPECT_EQ(routeOf([&] { setBound<bool>(L"R", true); }), "foreground");
    EXPECT_EQ(chart.currentBin(), -1);
    push(1, 10);
    setBound<bool>(L"R", false);
    EXPECT_EQ(chart.currentBin(), -1) << "back to false resets too";

    double t = 20;
    for (double count : {0.0, -3.0, NaN, 1e9, 100.0}) {
        setBound<double>(L"B", count);
        for (int p = 0; p < 3; ++p) push(1, t += 1);
        repaint();
        EXPECT_GE(chart.binCount(), 1) << count;
        EXPECT_LE(chart.binCount(), Ui::ScriptPulseChartElement::maxBins) << count;
        EXPECT_TRUE(untouchedOutside(rect)) << count;
    }
}

}  // namespace
