/*
 * Reads the platform's local time once, so that date and time of day belong together.
 */
#include "core/CTimeStamp.h"

#include "platform/LocalTime.h"

CTimeStamp CTimeStamp::now() {
    const platform::SystemTime t = platform::localTime();
    const TimeUtil::TimeOfDay time(t.hour, t.minute, t.second);
    return CTimeStamp(TimeUtil::Date(t.year, TimeUtil::monthFromNumber(t.month), t.day), time);
}
