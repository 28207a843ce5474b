#include "ui/elements/AxisTicks.h"

#include <cmath>

namespace Ui {

AxisTicks computeAxisTicks(double min, double max, double minStep, double threshold) {
    AxisTicks ticks;
    const double span = max - min;
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(span) || !(span > 0)) return ticks;

    const int e = static_cast<int>(std::floor(std::log10(span)));
    double m = e < 0 ? span * std::pow(10.0, -e) : span / std::pow(10.0, e);
    if (m < threshold) m *= 10;
    const double unit = span / m;
    const double fine = span / (m * 10);
    // A subnormal span overflows the decade; such a scale has no ticks.
    if (!std::isfinite(unit) || !(unit > 0) || !std::isfinite(fine) || !(fine > 0)) return ticks;

    double offset = -std::fmod(min, unit);
    if (offset > 0) offset -= unit;

    int step = 0;
    for (int candidate : {1, 2, 5, 10, 20, 50, 100})
        if (candidate * fine >= minStep) {
            step = candidate;
            break;
        }
    if (step == 0) return ticks;

    // The grid is computed in binary: (0, 0.7) would lose its end tick to
    // 70 x 0.01 = 0.7000000000000001. Ticks within a hair of an end count
    // as on it.
    const double tolerance = fine * 1e-9;
    // The span holds at most ~150 fine units; the cap only guards the loop.
    for (int k = 0; k <= 2000; k += step) {
        double value = k * fine + offset + min;
        if (value < min - tolerance) continue;
        if (value > max + tolerance) break;
        if (value < min) value = min;
        if (value > max) value = max;
        if (k % 10 == 0)
            ticks.major.push_back(value);
        else if (k % 5 == 0)
            ticks.medium.push_back(value);
        else
            ticks.minor.push_back(value);
    }
    return ticks;
}

}  // namespace Ui
