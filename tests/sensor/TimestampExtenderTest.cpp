#include <gtest/gtest.h>

#include "sensor/TimestampExtender.h"

TEST(TimestampExtender, FollowsTheModuleSpacing) {
    TimestampExtender t;
    EXPECT_EQ(t.extend(5000000, 100), 5000000u);
    EXPECT_EQ(t.extend(5001000, 1098), 5000998u);
    EXPECT_EQ(t.extend(5002500, 2100), 5002000u);
}

TEST(TimestampExtender, AbsorbsTheCounterWrap) {
    TimestampExtender t;
    EXPECT_EQ(t.extend(20000000, 0xFFFF00), 20000000u);
    EXPECT_EQ(t.extend(20001000, 0x000100), 20000512u);
}

TEST(TimestampExtender, PullsALateHostReadBackAndWrapsBeyondHalfTheRange) {
    TimestampExtender late;
    late.extend(30000000, 0);
    // The host read 8,388,607 us late relative to the module's 1000 us.
    EXPECT_EQ(late.extend(30000000 + 1000 + 8388607, 1000), 30001000u);

    TimestampExtender far;
    far.extend(30000000, 0);
    // Beyond half the counter's range the nearest congruent time is a whole wrap later.
    EXPECT_EQ(far.extend(30000000 + 1000 + 8388609, 1000), 30001000u + 0x1000000u);
}

TEST(TimestampExtender, StaysMonotonicOverManyWraps) {
    TimestampExtender t;
    std::uint64_t host = 1000000, last = 0;
    std::uint32_t ticks = 0;
    for (int i = 0; i < 1000; ++i) {
        host += 100000 + (i % 7) * 1000;  // jittery host stamps
        ticks = (ticks + 100000) & 0xFFFFFF;
        const std::uint64_t now = t.extend(host, ticks);
        if (i > 0) {
            EXPECT_EQ(now - last, 100000u);
        }
        last = now;
    }
}
