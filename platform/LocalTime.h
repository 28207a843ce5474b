#pragma once
// The device clock: local time of the host plus an offset that "setting the
// system time" changes. The host clock itself is never touched.

#include <cstdint>

namespace platform {

struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;      // 1..12
    std::uint16_t dayOfWeek = 0;  // 0 Sunday .. 6
    std::uint16_t day = 0;        // 1..31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

SystemTime localTime();
SystemTime systemTimeUtc();
// Sets the device clock so that it now reads `utc` (as UTC). False for a
// time that is not a valid calendar date.
bool setSystemTime(const SystemTime& utc);
// Sets the device clock from a local time.
bool setLocalTime(const SystemTime& local);

// While a FakeLocalTime lives, the device clock stands still at its value
// unless advanced (process-wide).
class FakeLocalTime {
public:
    explicit FakeLocalTime(const SystemTime& local);
    ~FakeLocalTime();
    FakeLocalTime(const FakeLocalTime&) = delete;
    FakeLocalTime& operator=(const FakeLocalTime&) = delete;
    void set(const SystemTime& local);
    void advanceMs(std::int64_t ms);
};

}  // namespace platform
