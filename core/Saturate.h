#pragma once
// One conversion for doubles that come from outside (gui.json, the module, the
// PC) and must become integers: truncated toward zero, clamped to the range of
// the target type, and NaN mapped to a fallback the caller states. A plain
// static_cast of a negative, huge or NaN double is undefined behaviour.

#include <cmath>
#include <limits>
#include <type_traits>

namespace core {

template <typename Int>
constexpr Int saturatingCast(double value, Int fallback = 0) {
    static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>, "integer target expected");
    using Limits = std::numeric_limits<Int>;
    if (std::isnan(value)) return fallback;
    // 2^digits is exactly representable and is one past the largest value.
    constexpr double upper = static_cast<double>(Limits::max() / 2 + 1) * 2.0;
    constexpr double lower = static_cast<double>(Limits::min());
    if (value >= upper) return Limits::max();
    if (value <= lower) return Limits::min();
    return static_cast<Int>(value);
}

}  // namespace core
