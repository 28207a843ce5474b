// The needle meter: its three dials by height, the labels a scale gets, the
// needle's tip where the geometry puts it, persistence traces and what
// clears them, and what each change asks of the layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "ElementFixture.h"
#include "platform/TextCapture.h"
#include "ui/elements/AxisTicks.h"
#include "ui/elements/ScriptNeedleElement.h"

using namespace platform::gdi;

namespace {

constexpr COLORREF NEEDLE = RGB(200, 0, 200);
constexpr COLORREF TRACE = RGB(0, 160, 0);
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class NeedleElementTest : public elementtest::ElementFixture {
protected:
    platform::TextCapture capture;

    // Scale, value and persistence bound; labels in a font small enough to
    // stay inside the element.
    Ui::ScriptNeedleElement& needle() {
        return loadAs<Ui::ScriptNeedleElement>(
            R"({"Type": "Needle", "ScaleMin": {"'Bind": "Min"}, "ScaleMax": {"'Bind": "Max"},
                "NeedleFormatter": {"'Bind": "F"}, "Value": {"'Bind": "V"}, "ShowPersistence": {"'Bind": "P"},
                "NeedleColor": 13107400, "PersistColor": 40960, "Font": {"Height": 8}})");
    }
    void scale(double min, double max) {
        setBound<double>(L"Min", min);
        setBound<double>(L"Max", max);
    }
    void labelsAsWholeNumbers() {
        setBound<Ui::NumberFormatter>(L"F", [](double v) {
            std::wstring text = std::to_wstring(v);
            text.erase(text.find_last_not_of(L'0') + 1);
            if (text.back() == L'.') text.pop_back();
            return text;
        });
    }
    std::vector<std::wstring> labels() {
        std::vector<std::wstring> texts;
        for (const auto& r : capture.records()) texts.push_back(r.text);
        return texts;
    }
    COLORREF at(POINT p) const { return canvas.at(p.x, p.y); }
    // The point at a fraction of the way from the pivot to the tip of the needle for t.
    POINT alongNeedle(const Ui::NeedleGeometry& g, double t, double share) const {
        const POINT tip = g.pointAt(t, g.needleLength * share);
        return POINT{g.pivotX + tip.x, g.pivotY + tip.y};
    }
};

TEST_F(NeedleElementTest, TheDialFollowsTheAvailableHeight) {
    struct Case {
        int available;
        int height, halfChord, pivotY, areaLeft, areaWidth, areaHeight;
    } cases[] = {
        {240, 120, 129, 208, 31, 258, 93}, {121, 120, 129, 208, 31, 258, 93}, {120, 90, 128, 243, 32, 256, 63},
        {91, 90, 128, 243, 32, 256, 63},   {90, 60, 114, 323, 46, 228, 33},   {30, 60, 114, 323, 46, 228, 33},
    };
    needle();
    for (const Case& c : cases) {
        const SIZE size = measure(200, c.available);
        EXPECT_EQ(size, (SIZE{320, c.height})) << c.available << ": the width is the dial's, whatever is offered";
        const Ui::NeedleGeometry& g = dynamic_cast<Ui::ScriptNeedleElement&>(*element).geometry();
        EXPECT_EQ(g.halfChord, c.halfChord) << c.available;
        EXPECT_EQ(g.pivotY, c.pivotY) << c.available;
        EXPECT_EQ(g.needleLength, g.radius - 2);
        EXPECT_EQ(g.labelRadius, g.radius + 14);
        EXPECT_EQ(g.needleArea(), (RECT{c.areaLeft, 25, c.areaLeft + c.areaWidth, 25 + c.areaHeight})) << c.available;
        // The area holds the needle's whole reach: its top is the tip at mid-scale.
        EXPECT_EQ(g.pivotY + g.pointAt(0.5, g.needleLength).y, 25);
    }
}

TEST_F(NeedleElementTest, LabelDensityOfAScale) {
    const Ui::NeedleGeometry& g = Ui::largeNeedleGeometry();
    struct Case {
        double min, max;
        int everyMajor;
        bool mediums;
    } cases[] = {
        {0, 10, 2, false},  // majors a tenth of the sweep apart
        {0, 3, 1, false},   // a third apart
        {0, 2, 1, true},    // half the sweep: the halves get labels too
        {0, 50, 1, false},  // exactly one label spacing apart
        {-5, 5, 2, false},
        {0, 0, 1, true},    // no ticks at all
    };
    for (const Case& c : cases) {
        const double span = c.max - c.min;
        const Ui::AxisTicks ticks = Ui::computeAxisTicks(c.min, c.max, g.tickSpacing / (g.radius * g.sweep) * span, 1.5);
        const Ui::NeedleLabels labels = Ui::needleLabels(ticks, span, g.labelSpacing);
        EXPECT_EQ(labels.everyMajor, c.everyMajor) << c.min << ".." << c.max;
        EXPECT_EQ(labels.mediums, c.mediums) << c.min << ".." << c.max;
    }
}

TEST_F(NeedleElementTest, TheDialOfZeroToTenOnTheLargeGeometry) {
    scale(0, 10);
    labelsAsWholeNumbers();
    needle();
    measure(320, 150);
    const RECT rect{0, 0, 320, 120};
    paint(rect);
    EXPECT_TRUE(untouchedOutside(rect));
    EXPECT_EQ(labels(), (std::vector<std::wstring>{L"0", L"2", L"4", L"6", L"8", L"10"}));
    // Each label on its baseline, centred on the label radius (relative to the pivot).
    const Ui::NeedleGeometry& g = Ui::largeNeedleGeometry();
    for (const auto& r : capture.records()) {
        const double t = std::stod(r.text) / 10;
        EXPECT_EQ(r.at, g.pointAt(t, g.labelRadius)) << std::string(r.text.begin(), r.text.end());
        EXPECT_EQ(r.align, TA_BASELINE | TA_CENTER);
    }
    // A major tick at 5 (unlabelled) and the arc at mid-scale, in ForeColor.
    const POINT tick = g.pointAt(0.5, g.radius + 6);
    EXPECT_EQ(at(POINT{g.pivotX + tick.x, g.pivotY + tick.y}), fore);
    EXPECT_EQ(at(POINT{g.pivotX, g.pivotY - g.radius}), fore);
    EXPECT_EQ(pixels::countOf(pixels(), NEEDLE), 0u) << "no needle before the first value";

    // Without a formatter the dial has its ticks and no labels.
    setBound<Ui::NumberFormatter>(L"F", Ui::NumberFormatter());
    capture.clear();
    paint(rect);
    EXPECT_TRUE(capture.records().empty());
}

TEST_F(NeedleElementTest, TheTipStandsWhereTheGeometryPutsIt) {
    scale(2, 6);
    needle();
    measure(320, 120);  // the medium dial
    const Ui::NeedleGeometry& g = Ui::mediumNeedleGeometry();
    struct Case {
        double value, t;
    } cases[] = {{4, 0.5}, {2, 0}, {-100, 0}, {6, 1}, {1e300, 1}, {3, 0.25}};
    for (const Case& c : cases) {
        canvas.fill(sentinel);
        setBound<double>(L"V", c.value);
        element->drawForeground(canvas.dc(), RECT{0, 0, 320, 90});
        const RECT box = pixels::boundingBox(pixels(), 320, NEEDLE);
        const POINT tip = alongNeedle(g, c.t, 1.0);
        // The 2-pixel line leaves its end point out and is clipped to the needle area.
        const RECT area = g.needleArea();
        const LONG tipX = std::clamp(tip.x, area.left, area.right - 1);
        EXPECT_LE(std::abs((c.t <= 0.5 ? box.left : box.right - 1) - tipX), 2) << c.value;
        EXPECT_LE(std::abs(box.top - std::max(tip.y, area.top)), 2) << c.value;
        EXPECT_EQ(box.bottom, area.bottom) << "from the pivot below the area";
        EXPECT_TRUE(untouchedOutside(area)) << c.value;
    }
    setBound<double>(L"V", NaN);
    canvas.fill(sentinel);
    element->drawForeground(canvas.dc(), RECT{0, 0, 320, 90});
    EXPECT_EQ(pixels::countOf(pixels(), NEEDLE), 0u) << "no needle for a value that is not a number";
    EXPECT_DOUBLE_EQ(Ui::ScriptNeedleElement::fraction(5, 5, 5), 1.0) << "no span: the right end";
}

TEST_F(NeedleElementTest, PersistenceKeepsATraceOfEveryValueUntilItIsCleared) {
    scale(0, 10);
    needle();
    measure(320, 150);
    const Ui::NeedleGeometry& g = Ui::largeNeedleGeometry();
    const RECT rect{0, 0, 320, 120};
    setBound<bool>(L"P", true);
    for (double v : {1.0, 5.0, 3.0}) setBound<double>(L"V", v);
    paint(rect);
    // Traces where the needle stood, the needle itself on the last one.
    EXPECT_EQ(at(alongNeedle(g, 0.1, 0.8)), TRACE);
    EXPECT_EQ(at(alongNeedle(g, 0.5, 0.8)), TRACE);
    EXPECT_EQ(at(alongNeedle(g, 0.3, 0.8)), NEEDLE);

    // The same scale sent again (as every settings refresh does) keeps them.
    setBound<double>(L"Min", 0.0);
    setBound<double>(L"Max", 10.0);
    canvas.fill(sentinel);
    paint(rect);
    EXPECT_EQ(at(alongNeedle(g, 0.1, 0.8)), TRACE) << "the scale sent again";
    // So does a new layout that gives the same dial (a text beside it changed).
    measure(320, 160);
    canvas.fill(sentinel);
    paint(rect);
    EXPECT_EQ(at(alongNeedle(g, 0.1, 0.8)), TRACE) << "the same dial measured again";

    // A new scale starts from a clean dial, and so does switching persistence.
    struct Clear {
        const char* what;
        std::function<void()> change;
    } clears[] = {
        {"ScaleMax", [&] {
             setBound<double>(L"Max", 20.0);
             setBound<double>(L"Max", 10.0);
         }},
        {"ShowPersistence", [&] { setBound<bool>(L"P", true); }},
        {"measure", [&] {
             measure(320, 100);
             measure(320, 150);
         }},
    };
    for (const Clear& c : clears) {
        setBound<double>(L"V", 1.0);
        setBound<double>(L"V", 3.0);
        canvas.fill(sentinel);
        paint(rect);
        ASSERT_EQ(at(alongNeedle(g, 0.1, 0.8)), TRACE) << c.what;
        c.change();
        canvas.fill(sentinel);
        paint(rect);
        EXPECT_NE(at(alongNeedle(g, 0.1, 0.8)), TRACE) << c.what;
        EXPECT_EQ(at(alongNeedle(g, 0.3, 0.8)), NEEDLE) << c.what;
    }

    // Off: no traces, only the needle over the dial; and a cleared bitmap
    // holds exactly the dial under the needle area.
    setBound<bool>(L"P", false);
    setBound<double>(L"V", 7.0);
    canvas.fill(sentinel);
    paint(rect);
    EXPECT_EQ(pixels::countOf(pixels(), TRACE), 0u);
    const std::vector<COLORREF> withoutBitmap = pixels();
    setBound<bool>(L"P", true);
    canvas.fill(sentinel);
    paint(rect);
    std::vector<COLORREF> withBitmap = pixels();
    // The bitmap starts from BackColor where the screen has the view's own background.
    std::replace(withBitmap.begin(), withBitmap.end(), COLORREF{0xFFFFFF}, sentinel);
    EXPECT_EQ(withBitmap, withoutBitmap);
}

TEST_F(NeedleElementTest, WhatChangesOfTheNeedleAskFor) {
    needle();
    measure(320, 150);
    EXPECT_EQ(routeOf([&] { setBound<double>(L"Max", 3.0); }), "invalidate");
    EXPECT_EQ(routeOf([&] { setBound<double>(L"Min", 1.0); }), "invalidate");
    paint(RECT{0, 0, 320, 120});
    EXPECT_EQ(routeOf([&] { setBound<double>(L"Max", 3.0); }), "none") << "the dial's own scale again";
    EXPECT_EQ(routeOf([&] { setBound<double>(L"V", 2.0); }), "foreground");
    EXPECT_EQ(routeOf([&] { setBound<bool>(L"P", true); }), "foreground");
    EXPECT_EQ(routeOf([&] { setBound<Ui::NumberFormatter>(L"F", [](double) { return L"x"; }); }), "none");
}

}  // namespace
