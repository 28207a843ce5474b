// Reading and Barchart: the reading's font search and where its value and
// unit are drawn, the bar's length and the scale's ticks, level colours, and
// what each change asks of the layout.

#include <gtest/gtest.h>

#include <limits>

#include "ElementFixture.h"
#include "platform/TextCapture.h"
#include "ui/UiString.h"
#include "ui/elements/ScriptBarchartElement.h"
#include "ui/elements/ScriptReadingElement.h"

using namespace platform::gdi;

namespace {

// The numbers in the JSON below are these same colours: a COLORREF keeps red in the low byte, so
// ForeColor 255 is RED, and the level colours 65280 and 16711680 are GREEN and BLUE.
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF GREEN = RGB(0, 255, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Box font metrics of an em of h pixels (see platform/FontEngine.h).
struct Box {
    LONG em;
    // The tenth of the em is rounded up, as is the fifth in descent(), so integer division does
    // not lose a pixel. An em of 12 has a leading of (12 + 9) / 10 = 2, a height of 14, a descent
    // of (14 + 4) / 5 = 3 and a cap of 14 - 3 - 2 = 9.
    LONG leading() const { return (em + 9) / 10; }
    LONG height() const { return em + leading(); }
    LONG descent() const { return (height() + 4) / 5; }
    LONG cap() const { return height() - descent() - leading(); }
    // One width serves for every character, so a text is as wide as its length times this. An em
    // of 14 gives 7.7, rounded up to 8.
    LONG advance() const { return static_cast<LONG>(std::ceil(0.55 * em)); }
};

class ReadingBarchartTest : public elementtest::ElementFixture {
protected:
    platform::TextCapture capture;

    // The extra members are pasted directly after LevelColors, so a non-empty string must bring
    // its own leading comma. Text, unit and level are bound to T, U and L, which lets a test
    // change them after loading.
    Ui::ScriptReadingElement& reading(const std::string& members = "") {
        return loadAs<Ui::ScriptReadingElement>(
            R"({"Type": "Reading", "Text": {"'Bind": "T"}, "Units": {"'Bind": "U"}, "ReadingLevel": {"'Bind": "L"},
                "ForeColor": 255, "LevelColors": [65280, 16711680, 8421504])" +
            members + "}");
    }
    Ui::ScriptBarchartElement& barchart() {
        return loadAs<Ui::ScriptBarchartElement>(
            R"({"Type": "Barchart", "ScaleMin": {"'Bind": "Min"}, "ScaleMax": {"'Bind": "Max"},
                "ScaleMinText": {"'Bind": "MinText"}, "ScaleMaxText": {"'Bind": "MaxText"},
                "Value": {"'Bind": "V"}, "ReadingLevel": {"'Bind": "L"}, "ForeColor": 255,
                "LevelColors": [65280, 16711680]})");
    }
    // The pixels lie row by row on a surface 320 wide, so x must stay below 320 or the index slips
    // into the next row.
    COLORREF at(LONG x, LONG y) const { return pixels()[static_cast<std::size_t>(y * 320 + x)]; }
};

TEST_F(ReadingBarchartTest, TheFontSearchFillsTheAreaAndTheValueEndsWhereTheUnitBegins) {
    setBound<Ui::UiString>(L"T", L"0.500");
    setBound<Ui::UiString>(L"U", L"mW");
    // The template has six characters and the value "0.500" has five. The widths expected below
    // count six, so the font depends on the template and not on the value shown.
    auto& r = reading(R"(, "Fit": "-8.888", "UnitsFit": "mW", "UnitsFontProportion": 0.5)");
    const SIZE size = measure(200, 120);
    EXPECT_LE(size.cx, 200);
    EXPECT_LE(size.cy, 120);
    // One step larger would not fit: the search stopped at the first size that does.
    const Box value{-r.valueFontHeight()};
    // The unit's em is the value's times 0.5, cut to a whole number. An em of 50 gives 25 and a
    // width of 6 x 28 + 2 x 14 = 196, which fits 200; an em of 52 gives 26 and 6 x 29 + 2 x 15 =
    // 204, which does not.
    const Box units{value.em / 2};
    EXPECT_EQ(size.cx, 6 * value.advance() + 2 * units.advance());
    // Above the baseline the taller capital counts, below it the unit's descent alone; the value's
    // own descent is left out of the height.
    EXPECT_EQ(size.cy, std::max(value.cap(), units.cap()) + units.descent());
    const Box larger{value.em + 2};
    EXPECT_TRUE(6 * larger.advance() + 2 * Box{larger.em / 2}.advance() > 200 || larger.cap() + Box{larger.em / 2}.descent() > 120);
    EXPECT_GT(size.cx, 180) << "the width limits here";

    const RECT rect{10, 20, 10 + size.cx, 20 + size.cy};
    paint(rect);
    EXPECT_TRUE(untouchedOutside(rect));
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    const auto& unitText = records[0];
    const auto& valueText = records[1];
    EXPECT_EQ(unitText.text, L"mW");
    EXPECT_EQ(valueText.text, L"0.500");
    EXPECT_EQ(unitText.height, -units.em);
    EXPECT_EQ(valueText.height, -value.em);
    // Value and unit share one point on the baseline: the value is right-aligned and ends there,
    // the unit is left-aligned and starts there. The unit's width is taken off the right edge and
    // its descent off the bottom.
    const POINT joint{rect.right - 2 * units.advance(), rect.bottom - units.descent()};
    EXPECT_EQ(unitText.at, joint);
    EXPECT_EQ(valueText.at, joint);
    EXPECT_EQ(unitText.align, TA_BASELINE | TA_LEFT);
    EXPECT_EQ(valueText.align, TA_BASELINE | TA_RIGHT);
    EXPECT_EQ(valueText.bkMode, TRANSPARENT);
}

TEST_F(ReadingBarchartTest, AReadingWithoutUnitIsCentredAndATinyAreaEndsAtOnePixel) {
    setBound<Ui::UiString>(L"T", L"12.5");
    auto& r = reading();
    measure(100, 50);
    // The odd width shows the rounding of the centre: 101 / 2 is 50.
    paint(RECT{0, 0, 101, 50});
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].align, TA_BASELINE | TA_CENTER);
    EXPECT_EQ(records[0].at.x, 50);

    // Not even the smallest font fits one pixel, so the search has to stop at a height of 1 and
    // must not go on to 0, which GDI takes as a request for its default height.
    measure(1, 1);
    EXPECT_EQ(r.valueFontHeight(), -1);
    // Nothing to fit and no room: no endless search, no division fault.
    setBound<Ui::UiString>(L"T", L"");
    // With an empty text and no Fit template no size is turned down, not even by an area of 0 by
    // 0, so the result is the large height of 1000 and not the 1 of the case before.
    measure(0, 0);
    EXPECT_EQ(r.valueFontHeight(), -1000);
}

// Without a value the area draws no unit alone but its "EmptyText" (why there
// is none), centred in the value's font and smaller when it is wider than the
// area; a value hides it.
TEST_F(ReadingBarchartTest, WithoutAValueTheAreaShowsItsEmptyTextAndNoUnit) {
    setBound<Ui::UiString>(L"T", L"");
    setBound<Ui::UiString>(L"U", L"W");
    setBound<Ui::UiString>(L"E", L"");
    auto& r = reading(R"(, "EmptyText": {"'Bind": "E"}, "Fit": "-8.888", "UnitsFit": "WW")");
    // The size comes from the two templates, since text and unit template differ from what is
    // shown. The same rectangle therefore serves for each paint below, whatever the bound texts
    // become.
    const SIZE size = measure(200, 80);
    const RECT rect{0, 0, size.cx, size.cy};
    paint(rect);
    EXPECT_TRUE(capture.records().empty()) << "no unit under no value";

    setBound<Ui::UiString>(L"E", L"READY");
    capture.clear();
    paint(rect);
    auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, L"READY");
    EXPECT_EQ(records[0].height, r.valueFontHeight());
    EXPECT_EQ(records[0].align, TA_BASELINE | TA_CENTER);
    EXPECT_EQ(records[0].at.x, size.cx / 2);

    setBound<Ui::UiString>(L"E", L"ENERGY OVER RANGE");
    capture.clear();
    paint(rect);
    records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    const Box shrunk{-records[0].height};
    // Font heights are negative here, so the greater number is the smaller font.
    EXPECT_GT(records[0].height, r.valueFontHeight()) << "a smaller font";
    // The message has 17 characters, spaces included. One pixel of tolerance is allowed over the
    // area's width.
    EXPECT_LE(17 * shrunk.advance(), size.cx + 1);

    setBound<Ui::UiString>(L"T", L"1.000");
    capture.clear();
    paint(rect);
    records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, L"W");
    EXPECT_EQ(records[1].text, L"1.000");
}

TEST_F(ReadingBarchartTest, LevelColoursOfTheReading) {
    setBound<Ui::UiString>(L"T", L"1.000");
    reading();
    measure(200, 80);
    // Level n takes the n-th level colour, counted from one; levels below 1 and NaN fall back to
    // ForeColor, and levels past the third take the last colour. 1e300 fits no integer type, so it
    // has to be limited before it becomes an index.
    struct Case {
        double level;
        COLORREF colour;
    } cases[] = {{-1, RED}, {0, RED}, {1, GREEN}, {2, BLUE}, {3, 8421504}, {5, 8421504}, {NaN, RED}, {1e300, 8421504}};
    for (const Case& c : cases) {
        setBound<double>(L"L", c.level);
        capture.clear();
        paint(RECT{0, 0, 200, 80});
        ASSERT_FALSE(capture.records().empty());
        // The value is drawn after the unit, so the last record is the value's.
        EXPECT_EQ(capture.records().back().textColour, c.colour) << c.level;
    }
}

TEST_F(ReadingBarchartTest, WhatChangesOfTheReadingAskFor) {
    // With a Fit template a new text cannot change the font size, so drawing the foreground again
    // is enough. The second element below has no template: its size follows the text, and the same
    // change asks for a relayout.
    reading(R"(, "Fit": "-8.888")");
    EXPECT_EQ(routeOf([&] { setBound<Ui::UiString>(L"T", L"1.234"); }), "foreground");
    EXPECT_EQ(routeOf([&] { setBound<double>(L"L", 2.0); }), "foreground");
    // The unit has no template: a new unit sizes the fonts anew, the same one does not.
    EXPECT_EQ(routeOf([&] { setBound<Ui::UiString>(L"U", L"W"); }), "relayout, foreground");
    EXPECT_EQ(routeOf([&] { setBound<Ui::UiString>(L"U", L"W"); }), "foreground");

    reading();
    EXPECT_EQ(routeOf([&] { setBound<Ui::UiString>(L"T", L"2.000"); }), "relayout, foreground");
}

TEST_F(ReadingBarchartTest, BarWidths) {
    // The width is the value's share of the range times the track, held between 0 and the track:
    // -25 on -30..-20 is 5 / 10 of 306, so 153. An empty range must not be divided by: a value
    // above it fills the track, one at or below it gives 0, as does NaN.
    struct Case {
        double value, min, max;
        int width;
    } cases[] = {
        {5, 0, 10, 153},  {-1, 0, 10, 0},  {11, 0, 10, 306}, {NaN, 0, 10, 0},  {3, 3, 3, 0},
        {4, 3, 3, 306},   {2, 3, 3, 0},    {0, 0, 10, 0},    {10, 0, 10, 306}, {-25, -30, -20, 153},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ui::ScriptBarchartElement::barWidth(c.value, c.min, c.max, 306), c.width)
            << c.value << " on " << c.min << ".." << c.max;
    EXPECT_EQ(Ui::ScriptBarchartElement::barWidth(5, 0, 10, -4), 0);
}

TEST_F(ReadingBarchartTest, TheScaleAndTheBarOfZeroToTen) {
    setBound<double>(L"Min", 0.0);
    setBound<double>(L"Max", 10.0);
    setBound<Ui::UiString>(L"MinText", L"0");
    setBound<Ui::UiString>(L"MaxText", L"10");
    setBound<double>(L"V", 5.0);
    setBound<double>(L"L", 1.0);
    barchart();
    const SIZE size = measure(320, 240);
    // The labels take a line of 12 + 2 = 14 pixels, and ticks and bar take 19 more, 33 in all.
    EXPECT_EQ(size, (SIZE{320, Box{12}.height() + 19}));
    const RECT rect{0, 100, 320, 100 + size.cy};
    paint(rect);
    EXPECT_TRUE(untouchedOutside(rect));

    // This is the top row of the bar, which fills the last 8 rows. The ticks rise from here, so
    // the checks look at rows above it.
    const LONG y = rect.bottom - 8;
    // w = 306, x = 7 + trunc(v x 30.6): majors 11 high at the whole numbers, mediums 7 at the halves.
    for (int v = 0; v <= 10; ++v) {
        const LONG x = 7 + static_cast<LONG>(v * 30.6);
        EXPECT_EQ(at(x, y - 10), RED) << "major at " << v;
    }
    // The half unit lies at 0.5 x 30.6 = 15.3, cut to 15, and the tenth at 3.06, cut to 3.
    EXPECT_EQ(at(7 + 15, y - 6), RED);
    EXPECT_NE(at(7 + 15, y - 9), RED) << "a medium tick is 7 high";
    EXPECT_EQ(at(7 + 3, y - 3), RED) << "a minor tick at 0.1";
    EXPECT_NE(at(7 + 3, y - 5), RED);

    // The bar in the first level colour, 153 pixels from the track's start.
    EXPECT_EQ(pixels::boundingBox(pixels(), 320, GREEN), (RECT{7, rect.bottom - 8, 7 + 153, rect.bottom}));

    const auto texts = capture.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(capture.records()[0].at, (POINT{0, 100}));
    EXPECT_EQ(capture.records()[1].align, TA_RIGHT | TA_TOP);
    EXPECT_EQ(capture.records()[1].at, (POINT{320, 100}));
}

TEST_F(ReadingBarchartTest, WhatChangesOfTheBarAskForAndANarrowBar) {
    barchart();
    // A change of the scale redraws the whole element, since ticks and labels move with it; value
    // and level touch only the foreground. None of the four asks for a relayout.
    EXPECT_EQ(routeOf([&] { setBound<Ui::UiString>(L"MaxText", L"3"); }), "invalidate");
    EXPECT_EQ(routeOf([&] { setBound<double>(L"Max", 3.0); }), "invalidate");
    EXPECT_EQ(routeOf([&] { setBound<double>(L"V", 1.0); }), "foreground");
    EXPECT_EQ(routeOf([&] { setBound<double>(L"L", 2.0); }), "foreground");

    // Narrower than its margins: labels only, nothing drawn outside.
    setBound<double>(L"Max", 10.0);
    setBound<double>(L"V", 5.0);
    // Ten pixels less a margin of 7 on both sides leave a track of -4, the negative width that
    // barWidth turns into 0.
    const RECT narrow{50, 50, 60, 90};
    paint(narrow);
    EXPECT_TRUE(untouchedOutside(narrow));
    // The level is still 2 from above, so a bar would show in BLUE, the second level colour.
    EXPECT_EQ(pixels::countOf(pixels(), BLUE), 0u);
}

}  // namespace
