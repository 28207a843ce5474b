/*
 * Provides a settable device clock in local time and UTC without touching the host's clock.
 * Readings start from UTC milliseconds, taken either from the host clock plus an offset or from a
 * fake value that stands still until moved, and are then split into calendar fields. Setting the
 * time goes the other way and changes whichever of the two sources is active.
 */
#include "platform/LocalTime.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>

namespace platform {

namespace {

// Device time = host time + offset (milliseconds since the epoch, UTC).
std::atomic<std::int64_t> g_offsetMs{0};
std::mutex g_fakeMutex;
bool g_fake = false;
std::int64_t g_fakeUtcMs = 0;

std::int64_t hostUtcMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t deviceUtcMs() {
    {
        std::lock_guard lock(g_fakeMutex);
        if (g_fake) return g_fakeUtcMs;
    }
    // Runs after the lock is released, which is why the offset is atomic.
    return hostUtcMs() + g_offsetMs;
}

SystemTime fromTm(const std::tm& tm, int ms) {
    SystemTime t;
    t.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    t.dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    t.day = static_cast<std::uint16_t>(tm.tm_mday);
    t.hour = static_cast<std::uint16_t>(tm.tm_hour);
    t.minute = static_cast<std::uint16_t>(tm.tm_min);
    t.second = static_cast<std::uint16_t>(tm.tm_sec);
    t.milliseconds = static_cast<std::uint16_t>(ms);
    return t;
}

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool valid(const SystemTime& t) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February 29 passes for 2000 but not for 1900. The day of the week is not checked, and toTm()
    // does not use it.
    if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1) return false;
    const int monthDays = days[t.month - 1] + (t.month == 2 && leapYear(t.year) ? 1 : 0);
    return t.day <= monthDays && t.hour < 24 && t.minute < 60 && t.second < 60 && t.milliseconds < 1000;
}

std::tm toTm(const SystemTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // Negative lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    return tm;
}

SystemTime split(std::int64_t utcMs, bool local) {
    // Rounds down, so the milliseconds stay within 0 to 999 before 1970 too: -1 gives second -1
    // and 999 ms, where plain division would give 0 and -1.
    std::int64_t secs = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
    int ms = static_cast<int>(utcMs - secs * 1000);
    std::time_t tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    if (local)
        ::localtime_r(&tt, &tm);
    else
        ::gmtime_r(&tt, &tm);
    return fromTm(tm, ms);
}

}  // namespace

SystemTime localTime() { return split(deviceUtcMs(), true); }

SystemTime systemTimeUtc() { return split(deviceUtcMs(), false); }

namespace {

// Moves the device clock (or the fake) so that it now reads `targetMs`.
void setDeviceClock(std::int64_t targetMs) {
    // Held across the test and the store, so a fake cannot start or end in between.
    std::lock_guard lock(g_fakeMutex);
    if (g_fake)
        g_fakeUtcMs = targetMs;
    else
        g_offsetMs = targetMs - hostUtcMs();
}

}  // namespace

bool setSystemTime(const SystemTime& utc) {
    if (!valid(utc)) return false;
    std::tm tm = toTm(utc);
    setDeviceClock(static_cast<std::int64_t>(::timegm(&tm)) * 1000 + utc.milliseconds);
    return true;
}

bool setLocalTime(const SystemTime& local) {
    if (!valid(local)) return false;
    std::tm tm = toTm(local);
    // mktime reads the fields in the host's time zone, matching localtime_r in split(), while
    // setSystemTime() uses timegm for UTC.
    setDeviceClock(static_cast<std::int64_t>(::mktime(&tm)) * 1000 + local.milliseconds);
    return true;
}

FakeLocalTime::FakeLocalTime(const SystemTime& local) {
    {
        // The flag must be set before set(), or the real offset would move instead. The block
        // frees the mutex first, because setDeviceClock() locks it again and it is not recursive.
        std::lock_guard lock(g_fakeMutex);
        g_fake = true;
    }
    set(local);
}

FakeLocalTime::~FakeLocalTime() {
    std::lock_guard lock(g_fakeMutex);
    // The offset was left alone by changes made under the fake, so the device clock resumes from
    // it.
    g_fake = false;
}

// An invalid time is ignored and the clock keeps its value.
void FakeLocalTime::set(const SystemTime& local) { setLocalTime(local); }

void FakeLocalTime::advanceMs(std::int64_t ms) {
    std::lock_guard lock(g_fakeMutex);
    g_fakeUtcMs += ms;
}

}  // namespace platform
