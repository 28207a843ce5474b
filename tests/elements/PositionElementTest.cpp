// Position: the plot's size, where a position lands, the off-scale arrows,
// the spot with and without a size, labels, persistence marks, what each
// change asks of the layout, and values that must not break the drawing.

#include <gtest/gtest.h>

#include <limits>

#include "ElementFixture.h"
#include "platform/TextCapture.h"
#include "ui/UiString.h"
#include "ui/elements/ScriptPositionElement.h"

using namespace platform::gdi;
using Position = Ui::ScriptPositionElement;

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);
constexpr COLORREF GREY = RGB(200, 200, 200);
constexpr COLORREF GREEN = RGB(0, 255, 0);
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

class PositionElementTest : public elementtest::ElementFixture {
protected:
    // Scales -5..5 bound, the spot in blue; a 201 x 201 plot at (0, 0)
    // unless the test measures again.
    Position& position(const std::string& members = "") {
        setBound<double>(L"XMin", -5.0);
        setBound<double>(L"XMax", 5.0);
        setBound<double>(L"YMin", -5.0);
        setBound<double>(L"YMax", 5.0);
        auto& p = loadAs<Position>(
            R"({"Type": "Position", "XSpotColor": 16711680,
                "ScaleXMin": {"'Bind": "XMin"}, "ScaleXMax": {"'Bind": "XMax"},
                "ScaleYMin": {"'Bind": "YMin"}, "ScaleYMax": {"'Bind": "YMax"},
                "ReadingX": {"'Bind": "X"}, "ReadingY": {"'Bind": "Y"}, "ReadingSize": {"'Bind": "Size"},
                "ShowCenter": {"'Bind": "ShowCenter"}, "CenterX": {"'Bind": "CX"}, "CenterY": {"'Bind": "CY"},
                "ShowPersistence": {"'Bind": "Persist"}, "ZoomFactor": {"'Bind": "Zoom"})" +
            members + "}");
        measure(201, 201);
        return p;
    }
    // One position, its values set together as a screen's parameters are.
    void at(double x, double y, double size = NaN) {
        Ui::ScriptContextFreezer together(context);
        setBound<double>(L"Size", size);
        setBound<double>(L"X", x);
        setBound<double>(L"Y", y);
    }
    void repaint(const RECT& rect = RECT{0, 0, 201, 201}) {
        canvas.fill(sentinel);
        paint(rect);
    }
    std::size_t countIn(const RECT& area, COLORREF colour) const {
        const auto all = pixels();
        std::size_t n = 0;
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x)
                if (all[static_cast<std::size_t>(y * 320 + x)] == colour) ++n;
        return n;
    }
};

TEST_F(PositionElementTest, ThePlotIsTheLargestOddSquareBesideItsLabels) {
    auto& p = position();
    EXPECT_EQ(measure(240, 200), (SIZE{199, 199}));
    EXPECT_EQ(p.plot(), (RECT{0, 0, 199, 199}));
    EXPECT_EQ(measure(0, 0), (SIZE{0, 0})) << "no room collapses the element";
    EXPECT_EQ(p.plot(), (RECT{0, 0, 1, 1})) << "and keeps a plot of one pixel";

    // Box font of 12 pixels: 7 pixels a character, 14 a line.
    setBound<Ui::UiString>(L"XMinL", L"-5");
    setBound<Ui::UiString>(L"XMaxL", L"5");
    setBound<Ui::UiString>(L"YMinL", L"-5");
    setBound<Ui::UiString>(L"YMaxL", L"5");
    loadAs<Position>(R"({"Type": "Position", "ScaleXMinLabel": {"'Bind": "XMinL"},
        "ScaleXMaxLabel": {"'Bind": "XMaxL"}, "ScaleYMinLabel": {"'Bind": "YMinL"}, "ScaleYMaxLabel": {"'Bind": "YMaxL"}})");
    auto& labelled = dynamic_cast<Position&>(*element);
    EXPECT_EQ(measure(240, 200), (SIZE{14 + 171 + 7, 171 + 28}));
    EXPECT_EQ(labelled.plot(), (RECT{14, 14, 14 + 171, 14 + 171}));

    // Labels of one axis alone are neither given room nor drawn.
    setBound<Ui::UiString>(L"XMinL", L"");
    EXPECT_EQ(measure(240, 200), (SIZE{199, 199}));
    platform::TextCapture capture;
    paint(RECT{0, 0, 199, 199});
    EXPECT_TRUE(capture.texts().empty());
    EXPECT_TRUE(untouchedOutside(RECT{0, 0, 199, 199}));
}

TEST_F(PositionElementTest, WhereAPositionLands) {
    const RECT plot{0, 0, 201, 201};
    const Position::Scale unzoomed{-5, 5, -5, 5};
    struct Case {
        Position::Scale scale;
        double x, y;
        std::optional<POINT> point;
    } cases[] = {
        {unzoomed, 0, 0, POINT{100, 100}},
        {unzoomed, -5, 5, POINT{0, 0}},
        {unzoomed, 2.5, -2.5, POINT{150, 150}},
        {{-2.5, 2.5, -2.5, 2.5}, 1, 0, POINT{140, 100}},   // zoom 2
        {unzoomed, 1e300, -1e300, POINT{202, 202}},        // far off: one pixel past the plot
        {unzoomed, -inf, inf, POINT{-1, -1}},
        {unzoomed, NaN, 0, std::nullopt},
        {{0, 0, 0, 0}, 0, 0, std::nullopt},                // no span
        {{5, -5, -5, 5}, 0, 0, std::nullopt},              // inverted
        {{NaN, 5, -5, 5}, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto spot = Position::spotOf(plot, c.scale, c.x, c.y, NaN);
        ASSERT_EQ(spot.point.has_value(), c.point.has_value()) << c.x << ", " << c.y;
        if (c.point) {
            EXPECT_EQ(*spot.point, *c.point) << c.x << ", " << c.y;
        }
    }

    // The element divides its scales by the zoom; a zoom that cannot divide counts as 1.
    auto& p = position();
    at(1, 0);
    for (auto [zoom, x] : {std::pair{2.0, 140}, {1.0, 120}, {0.0, 120}, {-3.0, 120}, {NaN, 120}, {inf, 120}}) {
        setBound<double>(L"Zoom", zoom);
        ASSERT_TRUE(p.spot().point) << zoom;
        EXPECT_EQ(p.spot().point->x, x) << zoom;
    }
    // A centre moves the reading by itself.
    setBound<double>(L"Zoom", 1.0);
    setBound<double>(L"CX", -1.0);
    setBound<double>(L"CY", 2.5);
    setBound<bool>(L"ShowCenter", true);
    EXPECT_EQ(*p.spot().point, (POINT{100, 50}));
}

TEST_F(PositionElementTest, OffScaleArrowsAtEachSideAndCorner) {
    position();
    const LONG cx = 100, cy = 100;
    const RECT right{201 - 17, cy - 5, 201, cy + 6}, left{0, cy - 5, 17, cy + 6};
    const RECT top{cx - 5, 0, cx + 6, 17}, bottom{cx - 5, 201 - 17, cx + 6, 201};
    struct Case {
        double x, y;
        bool right, left, top, bottom;
    } cases[] = {
        {9, 3, true, false, false, false},  {-9, 3, false, true, false, false}, {3, 9, false, false, true, false},
        {3, -9, false, false, false, true}, {9, 9, true, false, true, false},   {-9, -9, false, true, false, true},
        {9, -9, true, false, false, true},  {-9, 9, false, true, true, false},  {3, 3, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        at(c.x, c.y);
        repaint();
        EXPECT_EQ(countIn(right, BLUE) > 0, c.right);
        EXPECT_EQ(countIn(left, BLUE) > 0, c.left);
        EXPECT_EQ(countIn(top, BLUE) > 0, c.top);
        EXPECT_EQ(countIn(bottom, BLUE) > 0, c.bottom);
        EXPECT_TRUE(untouchedOutside(RECT{0, 0, 201, 201}));
    }
}

TEST_F(PositionElementTest, TheSpotWithAndWithoutASize) {
    position(R"(, "EllipseColor": 65280)");  // a green target
    // No size: the 11 x 11 spot icon alone, in the spot's colour, centred on the point.
    at(0, 0);
    repaint();
    EXPECT_EQ(pixels::boundingBox(pixels(), 320, BLUE), (RECT{95, 95, 106, 106}));

    // A size of 1 mm at 20.1 pixels a millimetre: a disc of 20 in the spot's
    // colour, the icon on it in the target's colour.
    at(0, 0, 1.0);
    repaint();
    EXPECT_EQ(pixels::boundingBox(pixels(), 320, BLUE), (RECT{90, 90, 110, 110}));
    EXPECT_EQ(countIn(RECT{100, 95, 101, 98}, GREEN), 3u) << "the icon's top stroke, light on the disc";

    // Sizes that are no disc leave the icon alone; a huge one fills the plot and no more.
    for (double size : {-2.0, 0.0, NaN}) {
        at(0, 0, size);
        repaint();
        EXPECT_EQ(pixels::boundingBox(pixels(), 320, BLUE), (RECT{95, 95, 106, 106})) << size;
    }
    at(0, 0, 1e300);
    repaint();
    EXPECT_TRUE(untouchedOutside(RECT{0, 0, 201, 201}));

    // Off the target with a size, the arrow is in the spot's colour, not the light one.
    at(9, 3, 1.0);
    repaint();
    EXPECT_GT(countIn(RECT{201 - 17, 95, 201, 106}, BLUE), 0u);

    // An unknown position shows no spot.
    at(NaN, 0, 1.0);
    repaint();
    EXPECT_EQ(pixels::countOf(pixels(), BLUE), 0u);
}

TEST_F(PositionElementTest, TheTargetAndItsCrosshairs) {
    // The circle inscribed in the plot, filled, and a crosshair across it.
    position(R"(, "EllipseColor": 65280, "CrosshairColor": 0)");
    repaint();
    EXPECT_EQ(pixels::boundingBox(pixels(), 320, GREEN), (RECT{1, 1, 200, 200})) << "inside its outline";
    EXPECT_EQ(canvas.at(0, 0), sentinel) << "the corners are not the target's";
    EXPECT_EQ(countIn(RECT{0, 100, 201, 101}, BLACK), 201u);
    EXPECT_EQ(countIn(RECT{100, 0, 101, 201}, BLACK), 201u);

    // With its small circle the crosshair leaves a gap round the middle.
    position(R"(, "EllipseColor": 65280, "CrosshairHasCircle": true)");
    repaint();
    EXPECT_EQ(canvas.at(98, 100), GREEN);
    EXPECT_EQ(canvas.at(93, 100), BLACK) << "the small circle";
    EXPECT_EQ(canvas.at(50, 100), BLACK);

    // A centre at (3, 4) on the unzoomed scale: the two chords through it.
    position(R"(, "EllipseColor": 65280)");
    setBound<double>(L"CX", 3.0);
    setBound<double>(L"CY", 4.0);
    setBound<bool>(L"ShowCenter", true);
    repaint();
    // px = floor(8 x 20.1) = 160, py = floor(1 x 20.1) = 20; half chords
    // sqrt(100^2 - 80^2) = 60 and sqrt(100^2 - 60^2) = 80.
    // Each chord ends on the circle, where the plot's corners begin.
    EXPECT_EQ(countIn(RECT{41, 20, 159, 21}, BLACK), 118u);
    EXPECT_EQ(canvas.at(30, 20), sentinel);
    EXPECT_EQ(canvas.at(170, 20), sentinel);
    EXPECT_EQ(countIn(RECT{160, 21, 161, 179}, BLACK), 158u);
    EXPECT_EQ(canvas.at(160, 10), sentinel);
    EXPECT_EQ(canvas.at(160, 190), sentinel);

    // A centre outside the circle, or a scale end of 0, gives chords of nothing, not a fault.
    for (auto [cx, yMax] : {std::pair{50.0, 5.0}, {3.0, 0.0}, {inf, 5.0}}) {
        setBound<double>(L"YMax", yMax);
        setBound<double>(L"CX", cx);
        repaint();
        EXPECT_TRUE(untouchedOutside(RECT{0, 0, 201, 201})) << cx << " " << yMax;
    }
}

TEST_F(PositionElementTest, LabelsShowOnlyAtZoomOneWithoutACentre) {
    platform::TextCapture capture;
    setBound<Ui::UiString>(L"XMinL", L"-5");
    setBound<Ui::UiString>(L"XMaxL", L"5");
    setBound<Ui::UiString>(L"YMinL", L"-5");
    setBound<Ui::UiString>(L"YMaxL", L"5");
    position(R"(, "ScaleXMinLabel": {"'Bind": "XMinL"}, "ScaleXMaxLabel": {"'Bind": "XMaxL"},
                  "ScaleYMinLabel": {"'Bind": "YMinL"}, "ScaleYMaxLabel": {"'Bind": "YMaxL"})");
    const SIZE size = measure(240, 200);
    const RECT rect{30, 20, 30 + size.cx, 20 + size.cy};
    struct Case {
        double zoom;
        bool centre;
        std::size_t labels;
    } cases[] = {{1.0, false, 4}, {1.5, false, 0}, {1.0, true, 0}, {1.0, false, 4}};
    for (const Case& c : cases) {
        setBound<double>(L"Zoom", c.zoom);
        setBound<double>(L"CX", c.centre ? 1.0 : NaN);
        setBound<double>(L"CY", 1.0);
        setBound<bool>(L"ShowCenter", true);
        capture.clear();
        repaint(rect);
        EXPECT_EQ(capture.texts().size(), c.labels) << c.zoom << (c.centre ? " centred" : "");
        EXPECT_TRUE(untouchedOutside(rect));
    }
    // In element coordinates: plot {14, 14, 185, 185}, middle (99, 99);
    // (ascent - internal leading) / 2 = (11 - 2) / 2 = 4 below the middle for the X labels.
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].at, (POINT{14, 103}));
    EXPECT_EQ(records[0].align, TA_BASELINE | TA_RIGHT);
    EXPECT_EQ(records[1].at, (POINT{185, 103}));
    EXPECT_EQ(records[2].at, (POINT{99, 14}));
    EXPECT_EQ(records[2].align, TA_BOTTOM | TA_CENTER);
    EXPECT_EQ(records[3].at, (POINT{99, 185}));
    EXPECT_EQ(records[3].textColour, fore);
}

TEST_F(PositionElementTest, PersistenceKeepsAMarkOfEveryPositionUntilCleared) {
    position();
    setBound<bool>(L"Persist", true);
    at(-2, 2);
    at(2, -2);
    at(NaN, 1);  // no position, no mark
    at(1, 1);
    repaint();
    // Three marks of the 5 x 5 dot (21 pixels each) in light grey, round
    // the two earlier points; the latest point carries the spot.
    const std::size_t one = 21;
    EXPECT_EQ(countIn(RECT{57, 57, 64, 64}, GREY), one);
    EXPECT_EQ(countIn(RECT{137, 137, 144, 144}, GREY), one);
    EXPECT_GT(countIn(RECT{117, 77, 124, 84}, GREY), 0u) << "the latest mark, under the spot";
    EXPECT_EQ(countIn(RECT{0, 100, 201, 101}, BLACK), 201u) << "the marks never cover the crosshair";

    // An off-scale position leaves its arrow among the marks too.
    at(9, 1);
    at(1, 1);
    repaint();
    EXPECT_GT(countIn(RECT{201 - 17, 95, 201, 106}, GREY), 0u);

    // A new zoom, a new centre or switching persistence clears them.
    for (auto clear : std::vector<std::function<void()>>{
             [&] { setBound<double>(L"Zoom", 2.0); }, [&] { setBound<double>(L"CX", 1.0); },
             [&] { setBound<bool>(L"Persist", false); }}) {
        setBound<bool>(L"Persist", true);
        at(-2, 2);
        clear();
        setBound<bool>(L"Persist", true);
        repaint();
        EXPECT_EQ(pixels::countOf(pixels(), GREY), 0u);
    }

    // Without persistence nothing is kept.
    setBound<bool>(L"Persist", false);
    at(-2, 2);
    setBound<bool>(L"Persist", true);
    repaint();
    EXPECT_EQ(pixels::countOf(pixels(), GREY), 0u);
}

TEST_F(PositionElementTest, WhatChangesAskOfTheLayout) {
    position();
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* route;
    } cases[] = {
        {"a reading", [&] { setBound<double>(L"X", 1.0); }, "foreground"},
        {"a size", [&] { setBound<double>(L"Size", 1.0); }, "foreground"},
        {"the zoom", [&] { setBound<double>(L"Zoom", 3.0); }, "invalidate"},
        {"the centre", [&] { setBound<double>(L"CX", 1.0); }, "invalidate"},
        {"showing the centre", [&] { setBound<bool>(L"ShowCenter", true); }, "invalidate"},
        {"persistence", [&] { setBound<bool>(L"Persist", true); }, "foreground"},
        {"a scale alone", [&] { setBound<double>(L"XMax", 8.0); }, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(routeOf(c.change), c.route) << c.what;
}

}  // namespace
