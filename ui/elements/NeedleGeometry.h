#pragma once
// The three dials of the needle meter: a sector of a circle whose pivot lies
// below the element, with the scale arc, the needle's reach and the area the
// needle sweeps. Angles run from the vertical; a fraction t of 0 is the
// sweep's left end, 1 its right end. Points are relative to the pivot.

#include "platform/GdiTypes.h"
#include "ui/elements/AxisTicks.h"

namespace Ui {

struct NeedleGeometry {
    int width;
    int height;
    int tickSpacing;      // least pixels between ticks along the arc
    int majorTick;
    int mediumTick;
    int minorTick;
    double labelSpacing;  // least distance between labels, as a fraction of the sweep
    double sweep;         // radians
    int radius;           // of the scale arc
    int needleLength;     // radius - 2
    int labelRadius;      // radius + 14, the labels' baseline
    int pivotX;           // from the element's left
    int pivotY;           // from the element's top: radius + 23
    int halfChord;        // half the chord between the needle's tips at the ends
    int needleAreaLeft;
    int needleAreaTop;
    int needleAreaWidth;
    int needleAreaHeight;

    // The point at fraction t on a circle of radius r around the pivot.
    platform::POINT pointAt(double t, double r) const;
    // Where the ray of fraction t crosses the row y (above the pivot: y < 0).
    int edgeX(double t, int y) const;
    // The needle area in the element's coordinates.
    platform::RECT needleArea() const;
};

// 320 x 60, 90 and 120.
const NeedleGeometry& smallNeedleGeometry();
const NeedleGeometry& mediumNeedleGeometry();
const NeedleGeometry& largeNeedleGeometry();
// The largest dial that the height holds: above 120 the large one, above 90
// the medium one, else the small one.
const NeedleGeometry& needleGeometryFor(int availableHeight);

// Which ticks of a dial carry a label: every n-th major tick, and the
// medium ticks too when the majors stand far enough apart.
struct NeedleLabels {
    int everyMajor = 1;
    bool mediums = true;
};
NeedleLabels needleLabels(const AxisTicks& ticks, double span, double labelSpacing);

}  // namespace Ui
