/*
 * Checks that setting the local or the system clock accepts 29 February by the Gregorian leap rule
 * and refuses days past the month's end, on a fake clock.
 */
#include <gtest/gtest.h>

#include "platform/LocalTime.h"

namespace {

platform::SystemTime at(int year, int month, int day) {
    platform::SystemTime t;
    t.year = static_cast<std::uint16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = 12;
    return t;
}

TEST(LocalTime, TheTwentyNinthOfFebruaryOnlyInLeapYears) {
    platform::FakeLocalTime clock(at(2020, 6, 1));
    // 2000 divides by 400 and is a leap year; 1900 and 2100 divide by 100 only and are not.
    const struct {
        int year;
        int day;
        bool accepted;
    } cases[] = {{2024, 29, true}, {2000, 29, true}, {2023, 29, false}, {1900, 29, false},
                 {2100, 29, false}, {2023, 28, true}, {2024, 30, false}};
    for (const auto& c : cases) {
        // Back to June, so that month 6 after a refusal means neither setter moved the clock.
        clock.set(at(2020, 6, 1));
        EXPECT_EQ(platform::setLocalTime(at(c.year, 2, c.day)), c.accepted) << c.year << "-02-" << c.day;
        EXPECT_EQ(platform::setSystemTime(at(c.year, 2, c.day)), c.accepted) << c.year << "-02-" << c.day;
        const platform::SystemTime now = platform::systemTimeUtc();
        if (c.accepted) {
            EXPECT_EQ(now.month, 2);
            EXPECT_EQ(now.day, c.day);
        } else {
            EXPECT_EQ(now.month, 6) << "a refused date leaves the clock alone";
        }
    }
}

}  // namespace
