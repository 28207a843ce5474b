#pragma once
// One reading of the analog module: a stream line of every measuring mode but
// the exposure modes, or the answer to a beam-track query. The first five
// fields are the sample the math chain works on.

#include <cstdint>
#include <limits>

struct AmReading {
    std::uint64_t time = 0;  // microseconds; 0 when the line had no time stamp
    double rawValue = 0.0;
    double value = 0.0;
    std::uint32_t status = 0;
    double frequency = std::numeric_limits<double>::quiet_NaN();  // Hz; NaN when unknown
    std::uint32_t flags = 0;
    bool positionValid = false;
    double x = 0.0;
    double y = 0.0;
    double size = 0.0;
};
