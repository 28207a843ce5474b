// Image, Border, PowerStatus and the display test: sizes, exact pixels,
// what their changes repaint, the battery animation and the stripes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ElementFixture.h"
#include "cegui/Icon.h"
#include "ui/ScriptLayout.h"
#include "ui/elements/ScriptBorderElement.h"
#include "ui/elements/ScriptLcdTestElement.h"
#include "ui/elements/ScriptPowerStatusElement.h"

using namespace platform::gdi;

namespace {

// RGB keeps red in the lowest byte, so RED is the 255 and GREEN the 65280 that the JSON entries
// give as ForeColor and BackColor.
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF GREEN = RGB(0, 255, 0);

// No expected icon pixels are stored here: the icon is drawn alone on a second canvas filled with
// the same sentinel, and the element's canvas has to match it pixel for pixel.
class SmallElementsTest : public elementtest::ElementFixture {
protected:
    // The pixels an icon leaves on a sentinel canvas at (0, 0) in red.
    static std::vector<COLORREF> iconAlone(int id, LONG width, LONG height) {
        pixels::Canvas reference(320, 240, sentinel);
        const cegui::Icon icon(id, static_cast<int>(width), static_cast<int>(height));
        // An id that yields no icon leaves the reference all sentinel, so a comparison with id 0
        // demands that nothing was drawn.
        if (icon) cegui::drawIcon(reference, 0, 0, icon.handle(), RED);
        return reference.pixels();
    }
    // Compares the canvas at (x, y) with the icon drawn alone.
    ::testing::AssertionResult showsIcon(int id, LONG x, LONG y) const {
        // 14 by 20 is the size PowerStatus measures. The loops do not check bounds, so x + 14 must
        // stay within 320 and y + 20 within 240; an x of 306 just fits.
        const auto expected = iconAlone(id, 14, 20);
        const auto actual = pixels();
        for (LONG row = 0; row < 20; ++row)
            for (LONG column = 0; column < 14; ++column)
                if (actual[(y + row) * 320 + x + column] != expected[row * 320 + column])
                    return ::testing::AssertionFailure() << "differs at " << column << ", " << row;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(SmallElementsTest, BorderIsAFrameOfWholePixelsInsideItsRectangle) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double thickness;
        bool filled;
        SIZE size;
        int frame;  // pixels of frame drawn
    };
    // The fraction is dropped, so 2.9 gives 2, and 1e300 is held at 1024, where the frame covers
    // the whole 50 by 24 rectangle.
    const Case cases[] = {
        {2.9, false, {2, 2}, 2}, {1.0, true, {1, 1}, 1}, {5.0, true, {5, 5}, 5},
        {-3.0, false, {0, 0}, 1},  // a pen of width 0 still draws one pixel
        {nan, false, {1, 1}, 1},   // the default
        {1e300, false, {1024, 1024}, 1024},
    };
    const RECT rect{10, 20, 60, 44};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.thickness << (c.filled ? " filled" : ""));
        canvas.fill(sentinel);
        load(R"({"Type": "Border", "Thickness": {"'Bind": "T"}, "Filled": {"'Bind": "F"}, "ForeColor": 255,
                 "BackColor": 65280})");
        // Neither change asks for a repaint, so the new values show only in the explicit paint
        // below.
        EXPECT_EQ(routeOf([&] { setBound(L"T", c.thickness); }), "none");
        EXPECT_EQ(routeOf([&] { setBound(L"F", c.filled); }), "none");
        // With no room at all the size is zero, but otherwise the room is not a limit: 200 by 200
        // still gives 1024 by 1024 in the last case.
        EXPECT_EQ(measure(0, 0), (SIZE{0, 0}));
        EXPECT_EQ(measure(200, 200), c.size);
        paint(rect);
        const auto p = pixels();
        int wrong = 0;
        for (LONG y = 0; y < 240; ++y)
            for (LONG x = 0; x < 320; ++x) {
                const bool inside = contains(rect, POINT{x, y});
                // The right and bottom edges are exclusive: with a frame of 2, columns 10, 11, 58
                // and 59 are red and column 60 is already outside.
                const bool frame = inside && (x < rect.left + c.frame || x >= rect.right - c.frame ||
                                              y < rect.top + c.frame || y >= rect.bottom - c.frame);
                const COLORREF expected = frame ? RED : inside && c.filled ? GREEN : sentinel;
                // Mismatches are added up, so a wrong frame gives one failure per case instead of
                // up to 76800.
                wrong += p[y * 320 + x] != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SmallElementsTest, ImageDrawsItsIconAtItsOwnSizeOrNothing) {
    load(R"({"Type": "Image", "Icon": {"IconId": 105}, "ForeColor": 255})");
    EXPECT_EQ(measure(320, 240), (SIZE{17, 11}));
    paint(RECT{30, 40, 130, 140});
    // With width and height 0 the icon comes at its own size. Equal ink boxes and equal counts of
    // red then show that the element neither stretched it into the 100 by 100 rectangle nor
    // centred it there.
    const auto expected = iconAlone(105, 0, 0);
    const RECT ink = pixels::boundingBox(expected, 320, RED);
    EXPECT_EQ(pixels::boundingBox(pixels(), 320, RED), offset(ink, 30, 40));
    EXPECT_EQ(pixels::countOf(pixels(), RED), pixels::countOf(expected, RED));
    EXPECT_TRUE(untouchedOutside(RECT{30, 40, 47, 51}));

    for (const char* entry : {R"({"Type": "Image"})", R"({"Type": "Image", "Icon": {"IconId": 999}})",
                              R"({"Type": "Image", "Icon": {"IconId": 111}})"}) {  // 111 is a bitmap
        SCOPED_TRACE(entry);
        canvas.fill(sentinel);
        load(entry);
        EXPECT_EQ(measure(320, 240), (SIZE{0, 0}));
        element->draw(canvas.dc(), RECT{0, 0, 320, 240});
        EXPECT_EQ(pixels::countOf(pixels(), sentinel), 320u * 240u);
    }
}

TEST_F(SmallElementsTest, PowerStatusShowsTheLevelAndAnimatesChargingAndAnEmptyBattery) {
    auto& power = loadAs<Ui::ScriptPowerStatusElement>(R"({"Type": "PowerStatus", "Status": {"'Bind": "S"}})");
    EXPECT_EQ(power.icon(), 0) << "no status yet";
    // The size is already 14 by 20 without an icon, so the first status does not have to move
    // anything in the layout.
    EXPECT_EQ(measure(320, 240), (SIZE{14, 20}));
    auto status = [&](int s) { return routeOf([&] { setBound(L"S", static_cast<PowerStatus>(s)); }); };
    // The icons after each tick, and whether the tick asked for a redraw.
    auto ticks = [&](int n) {
        std::vector<int> icons;
        for (int i = 0; i < n; ++i) {
            // Reset for each tick, so that a tick which leaves it alone counts as no redraw. That
            // is recorded as -1 to keep it apart from 0, a redraw that shows no icon.
            bool redraw = false;
            power.tick(redraw);
            icons.push_back(redraw ? power.icon() : -1);
        }
        return icons;
    };

    // Each status differs from the one before it and must invalidate even where the icon stays the
    // same: 5 and 6 both show 103, and 0, 8 and -1 all show none.
    const int levels[][2] = {{1, 102}, {2, 113}, {3, 104}, {4, 114}, {5, 103}, {6, 103}, {7, 102}, {0, 0}, {8, 0}, {-1, 0}};
    for (const auto& [s, icon] : levels) {
        EXPECT_EQ(status(s), "invalidate") << s;
        EXPECT_EQ(power.icon(), icon) << s;
    }

    status(3);
    EXPECT_EQ(ticks(2), (std::vector<int>{-1, -1})) << "steady";
    EXPECT_EQ(status(7), "invalidate");
    EXPECT_EQ(power.icon(), 102);
    // Charging runs through five icons from 102 and starts over, so the sixth tick is back at 113.
    EXPECT_EQ(ticks(6), (std::vector<int>{113, 104, 114, 103, 102, 113}));
    EXPECT_EQ(status(7), "none") << "the same status restarts nothing";
    // A restart would have gone back to 102 and shown 113 here; 104 proves that the animation kept
    // its place.
    EXPECT_EQ(ticks(1), (std::vector<int>{104}));

    status(1);
    EXPECT_EQ(power.icon(), 102);
    // The lowest level starts visible, and every tick switches between its icon and none, each
    // time with a redraw.
    EXPECT_EQ(ticks(4), (std::vector<int>{0, 102, 0, 102}));
    status(8);
    EXPECT_EQ(ticks(2), (std::vector<int>{-1, -1}));
}

TEST_F(SmallElementsTest, PowerStatusDrawsItsIconInForeColorAndNothingWithoutOne) {
    load(R"({"Type": "PowerStatus", "Status": {"'Bind": "S"}, "ForeColor": 255})");
    const RECT place{306, 0, 320, 20};
    for (int s : {3, 5, 7, 0}) {
        SCOPED_TRACE(s);
        setBound(L"S", static_cast<PowerStatus>(s));
        canvas.fill(sentinel);
        paint(place);
        EXPECT_TRUE(untouchedOutside(place));
        // The id comes from the element itself, so this checks that what it reports is what it
        // draws; which id belongs to which status is checked in the test above.
        const int icon = static_cast<const Ui::ScriptPowerStatusElement&>(*element).icon();
        EXPECT_TRUE(showsIcon(icon, place.left, place.top));
        // Red must be missing exactly when there is no icon, so a blank canvas cannot pass for
        // status 3, 5 or 7.
        EXPECT_EQ(pixels::countOf(pixels(), RED) == 0, icon == 0);
    }
}

TEST_F(SmallElementsTest, PowerStatusDrawsOnlyTheLowestLevelInLowColor) {
    // The closing brace is left off so that each case can append LowColor or just the brace.
    const std::string entry = R"({"Type": "PowerStatus", "Status": {"'Bind": "S"}, "ForeColor": 255)";
    const RECT place{306, 0, 320, 20};
    // Status 7 starts with the same icon 102 as status 1 but stays in ForeColor, so the colour
    // follows the status and not the icon.
    struct Case {
        bool withLow;
        int status;
        COLORREF colour;
    } cases[] = {{true, 1, GREEN}, {true, 2, RED}, {true, 7, RED}, {false, 1, RED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << (c.withLow ? " with LowColor" : ""));
        load(entry + (c.withLow ? R"(, "LowColor": {"R": 0, "G": 255, "B": 0}})" : "}"));
        setBound(L"S", static_cast<PowerStatus>(c.status));
        canvas.fill(sentinel);
        paint(place);
        const auto p = pixels();
        EXPECT_GT(pixels::countOf(p, c.colour), 0u);
        EXPECT_EQ(pixels::countOf(p, c.colour == RED ? GREEN : RED), 0u);
    }
    // Blinking, the shown half is in LowColor again.
    load(entry + R"(, "LowColor": {"R": 0, "G": 255, "B": 0}})");
    setBound(L"S", powerBattery1);
    // The first tick hides the icon and the second brings it back, so the paint below meets the
    // visible half.
    bool redraw = false;
    element->tick(redraw);
    element->tick(redraw);
    canvas.fill(sentinel);
    paint(place);
    EXPECT_GT(pixels::countOf(pixels(), GREEN), 0u);
}

TEST_F(SmallElementsTest, DisplayTestStripesMoveOnePixelAKeyAndPowerRunsTheExitCommand) {
    auto& lcd = loadAs<Ui::ScriptLcdTestElement>(
        R"({"Type": "LCD", "ExitCommand": {"Function": "SetScreen", "ScreenName": "MainMenu"}})");
    EXPECT_EQ(lcd.claimedKeys(), 1023u);
    EXPECT_EQ(measure(-5, 0), (SIZE{0, 0}));
    EXPECT_EQ(measure(320, 220), (SIZE{320, 220}));
    const RECT whole{0, 0, 320, 240};
    std::vector<COLORREF> first;
    // Eleven rounds visit steps 0 to 9 and then step 0 again, which must reproduce the first
    // picture.
    for (int press = 0; press <= 10; ++press) {
        const int step = press % 10;
        SCOPED_TRACE(testing::Message() << "step " << step);
        ASSERT_EQ(lcd.step(), step);
        paint(whole);
        const auto p = pixels();
        int wrong = 0;
        for (LONG y = 0; y < 240; ++y)
            for (LONG x = 0; x < 320; ++x) {
                // Steps 0 to 4 shift horizontal stripes down, steps 5 to 9 shift vertical ones to
                // the right. The remainder of a negative number is negative in C++, hence the + 8:
                // at y 0 and step 3, -3 becomes phase 5, which is white.
                const int phase = step < 5 ? ((y - step) % 8 + 8) % 8 : ((x - (step - 5)) % 8 + 8) % 8;
                wrong += p[y * 320 + x] != (phase < 4 ? RGB(0, 0, 0) : RGB(255, 255, 255));
            }
        EXPECT_EQ(wrong, 0);
        if (press == 0) first = p;
        if (press == 10) {
            EXPECT_EQ(p, first) << "ten presses bring the stripes back";
        } else {
            // Rounds 0 to 9 send keys 0 to 8 and then 0 again, and each of them advances the step
            // by one. The last round sends none, so the step is still 0 for the Power check.
            EXPECT_EQ(routeOf([&] { lcd.handleKey(press % 9); }), "invalidate");  // never Power
        }
    }

    services.calls.clear();
    // Power goes to the exit command and must leave both the picture and the step alone.
    EXPECT_EQ(routeOf([&] { lcd.handleKey(Ui::KEY_POWER); }), "none");
    EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"setScreen MainMenu"}));
    EXPECT_EQ(lcd.step(), 0);

    // Only its own rectangle, and nothing at all for an empty exit command.
    auto& bare = loadAs<Ui::ScriptLcdTestElement>(R"({"Type": "LCD"})");
    canvas.fill(sentinel);
    paint(RECT{8, 16, 100, 70});
    EXPECT_TRUE(untouchedOutside(RECT{8, 16, 100, 70}));
    services.calls.clear();
    bare.handleKey(Ui::KEY_POWER);
    EXPECT_TRUE(services.calls.empty());
}

}  // namespace
