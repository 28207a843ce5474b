/*
 * Derives the measures of three dials from a height, a sweep and a radius, turns scale fractions
 * into pixel offsets from the pivot, and decides which ticks get labels. Each dial is built at its
 * first use and then shared as a constant.
 */
#include "ui/elements/NeedleGeometry.h"

#include <algorithm>
#include <cmath>

#include "core/Saturate.h"

namespace Ui {

namespace {

// Halves go up for both signs: 2.5 gives 3 and -2.5 gives -2.
int nearest(double z) { return core::saturatingCast<int>(std::floor(z + 0.5), 0); }

NeedleGeometry make(int height, double sweep, int radius) {
    NeedleGeometry g{};
    g.width = 320;
    g.height = height;
    g.tickSpacing = 6;
    g.majorTick = 11;
    g.mediumTick = 7;
    g.minorTick = 4;
    g.labelSpacing = 0.2;
    g.sweep = sweep;
    g.radius = radius;
    g.needleLength = radius - 2;
    g.labelRadius = radius + 14;
    g.pivotX = 160;
    g.pivotY = radius + 23;
    // For the small dial: 298 * sin(0.39275) is about 114.05, so 114; the needle area then starts
    // at 160 - 114 = 46 and is 228 wide. Its top is (radius + 23) - (radius - 2) = 25 for each
    // dial, and its bottom ends 2 pixels above the dial's.
    g.halfChord = nearest(g.needleLength * std::sin(sweep / 2));
    g.needleAreaLeft = g.pivotX - g.halfChord;
    g.needleAreaTop = g.pivotY - g.needleLength;
    g.needleAreaWidth = 2 * g.halfChord;
    g.needleAreaHeight = height - 27;
    return g;
}

}  // namespace

platform::POINT NeedleGeometry::pointAt(double t, double r) const {
    // The angle is positive to the left of the vertical, hence the minus signs: t = 0.5 gives
    // angle 0 and the point (0, -r), straight above the pivot.
    const double a = sweep / 2 - sweep * t;
    return platform::POINT{-nearest(r * std::sin(a)), -nearest(r * std::cos(a))};
}

int NeedleGeometry::edgeX(double t, int y) const { return nearest(y * std::tan(sweep / 2 - sweep * t)); }

platform::RECT NeedleGeometry::needleArea() const {
    return platform::RECT{needleAreaLeft, needleAreaTop, needleAreaLeft + needleAreaWidth,
                          needleAreaTop + needleAreaHeight};
}

const NeedleGeometry& smallNeedleGeometry() {
    static const NeedleGeometry g = make(60, 0.7855, 300);
    return g;
}

const NeedleGeometry& mediumNeedleGeometry() {
    static const NeedleGeometry g = make(90, 1.2568, 220);
    return g;
}

const NeedleGeometry& largeNeedleGeometry() {
    static const NeedleGeometry g = make(120, 1.571, 185);
    return g;
}

const NeedleGeometry& needleGeometryFor(int availableHeight) {
    if (availableHeight > 120) return largeNeedleGeometry();
    if (availableHeight > 90) return mediumNeedleGeometry();
    return smallNeedleGeometry();
}

NeedleLabels needleLabels(const AxisTicks& ticks, double span, double labelSpacing) {
    NeedleLabels labels;
    // Without two majors there is no distance to measure, so the defaults stay: each major and the
    // mediums are labelled.
    if (ticks.major.size() < 2 || !(span > 0)) return labels;
    const double d = (ticks.major[1] - ticks.major[0]) / span;
    // Majors 0.1 of the sweep apart with a spacing of 0.2 give q = 2: every second major is
    // labelled and no mediums. Mediums lie halfway between majors, so they need q of at most 0.5.
    const double q = labelSpacing / d;
    // Majors one label spacing apart (q = 1) are each labelled, though the
    // division may land a hair above the whole number.
    labels.everyMajor = std::max(1, core::saturatingCast<int>(std::ceil(q - 1e-9), 1));
    labels.mediums = q <= 0.5 + 1e-9;
    return labels;
}

}  // namespace Ui
