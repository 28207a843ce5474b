#pragma once
// The latest beam position and size that the Brain hands to the screens.
// NaN fields are unknown; a time of all ones means no position arrived yet.

#include <cstdint>
#include <limits>

struct BeamPosition {
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = std::numeric_limits<double>::quiet_NaN();
    double size = std::numeric_limits<double>::quiet_NaN();
    std::uint64_t time = ~std::uint64_t{0};  // microseconds
};
