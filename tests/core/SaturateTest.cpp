/*
 * Checks that a double converted to an integer type is cut toward zero, held at the limits of the
 * type when out of range, and replaced by the given fallback when it is NaN.
 */
#include "core/Saturate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Saturate, TruncatesClampsAndMapsNaN) {
    EXPECT_EQ(core::saturatingCast<std::int32_t>(1.9), 1);
    EXPECT_EQ(core::saturatingCast<std::int32_t>(-1.9), -1);
    EXPECT_EQ(core::saturatingCast<std::int32_t>(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(core::saturatingCast<std::int32_t>(-3e9), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(core::saturatingCast<std::int32_t>(2147483647.0), 2147483647);
    // One above the int32 maximum, the first whole value that has to be clamped; the line before
    // is the last that fits.
    EXPECT_EQ(core::saturatingCast<std::int32_t>(2147483648.0), 2147483647);
    EXPECT_EQ(core::saturatingCast<std::int32_t>(nan, -7), -7);
    EXPECT_EQ(core::saturatingCast<std::uint32_t>(-1.0), 0u);
    // Truncation alone gives zero here, whereas -1.0 has to be clamped.
    EXPECT_EQ(core::saturatingCast<std::uint32_t>(-0.5), 0u);
    EXPECT_EQ(core::saturatingCast<std::uint32_t>(4294967295.0), 4294967295u);
    EXPECT_EQ(core::saturatingCast<std::uint32_t>(1e300), 4294967295u);
    EXPECT_EQ(core::saturatingCast<std::uint32_t>(inf), 4294967295u);
    EXPECT_EQ(core::saturatingCast<std::uint32_t>(-inf), 0u);
    EXPECT_EQ(core::saturatingCast<std::uint16_t>(65536.0), 65535u);
    // Just beyond the int64 limit of about 9.22e18.
    EXPECT_EQ(core::saturatingCast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(core::saturatingCast<std::int64_t>(-9.3e18), std::numeric_limits<std::int64_t>::min());
    // Above the int64 maximum but within uint64, so a conversion that went through a signed type
    // would fail here.
    EXPECT_EQ(core::saturatingCast<std::uint64_t>(1.8e19), 18000000000000000000ull);
    EXPECT_EQ(core::saturatingCast<std::uint64_t>(1.9e19), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
