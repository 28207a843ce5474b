#pragma once
// A date with a time of day: the value of the clock-setting screens and of
// the PC link's time commands. The same script type carries the time of a
// sample (the module's clock in microseconds), which the line graph and
// the pulse chart order their values by; a calendar stamp has none (0).

#include <cstdint>

#include "core/TimeUtil.h"

class CTimeStamp {
public:
    // Stores the values as given (month 0 to 11), without checks: they may
    // still be edited into a valid time stamp.
    CTimeStamp(int year, int month, int day, int hour, int minute, int second)
        : date(year, static_cast<TimeUtil::Month>(month), day, TimeUtil::Date::Unchecked{}),
          time(hour, minute, second, TimeUtil::TimeOfDay::Unchecked{}) {}
    CTimeStamp(const TimeUtil::Date& d, const TimeUtil::TimeOfDay& t) : date(d), time(t) {}

    // The device's local date and time.
    static CTimeStamp now();
    // A sample's time; the date and time of day are all zero.
    static CTimeStamp ofSample(std::int64_t microseconds) {
        CTimeStamp stamp(0, 0, 0, 0, 0, 0);
        stamp.m_microseconds = microseconds;
        return stamp;
    }

    // The sample time in microseconds; 0 for a calendar stamp.
    std::int64_t microseconds() const { return m_microseconds; }

    TimeUtil::Date date;
    TimeUtil::TimeOfDay time;

private:
    std::int64_t m_microseconds = 0;
};
