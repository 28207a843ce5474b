#pragma once
// A date with a time of day: the value of the clock-setting screens and of
// the PC link's time commands.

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

    TimeUtil::Date date;
    TimeUtil::TimeOfDay time;
};
