#pragma once
// Where a scale's tick marks go: on whole multiples of a unit of the span's
// decade, no closer than the caller's minimum step, every tenth fine unit a
// major tick, every fifth a medium one, the rest minor. Pure; the bar chart
// and the needle dial share it.

#include <vector>

namespace Ui {

struct AxisTicks {
    std::vector<double> major;
    std::vector<double> medium;
    std::vector<double> minor;
};

// Values in scale units, ascending. No ticks for an empty, reversed or not
// finite scale, or when even 100 fine units are closer than minStep.
AxisTicks computeAxisTicks(double min, double max, double minStep, double threshold);

}  // namespace Ui
