/*
 * Checks, compares and formats calendar dates and times of day, and sets the device clock. The
 * constructors put their parts through CHECK_CONDITION, while the tryMake functions test the same
 * ranges first and return nothing for bad input. Both date paths depend on daysInMonth for the
 * last day. Formatting takes month names from StringManager, so its result follows the selected
 * language.
 */
#include "core/TimeUtil.h"

#include <array>
#include <cwchar>

#include "core/CTimeStamp.h"
#include "core/Failure.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/LastError.h"
#include "platform/LocalTime.h"

namespace TimeUtil {

namespace {

// Both tables are indexed by Month, whose values count from 0 for January.
constexpr std::array<int, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<std::uint32_t, 12> kMonthNameIds = {Strings::Jan, Strings::Feb, Strings::Mar, Strings::Apr,
                                                         Strings::May, Strings::Jun, Strings::Jul, Strings::Aug,
                                                         Strings::Sep, Strings::Oct, Strings::Nov, Strings::Dec};

// 2024 and 2000 are leap years, 1900 is not.
bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
bool validMonth(int month) { return month >= january && month <= december; }

// A number in at least `digits` digits, with leading zeros ("%02d", "%04d").
std::wstring zeroPadded(int value, int digits) {
    wchar_t buf[32];
    // The width comes from the argument: 7 in two digits gives "07", and a longer number is not
    // cut. A negative result means failure and gives an empty text.
    const int n = std::swprintf(buf, sizeof buf / sizeof buf[0], L"%0*d", digits, value);
    return std::wstring(buf, static_cast<std::size_t>(n > 0 ? n : 0));
}

}  // namespace

int daysInMonth(int year, Month month) {
    // With 0 days in an unknown month, no day from 1 up can pass a range check.
    if (!validMonth(month)) return 0;
    return month == february && isLeapYear(year) ? 29 : kDaysInMonth[month];
}

Date::Date(int year, Month month, int day) : m_year(year), m_month(month), m_day(day) {
    CHECK_CONDITION(m_year > 0);
    CHECK_CONDITION(m_month >= january && m_month <= december);
    // Uses the members set from the year and month, and comes after the checks on both.
    CHECK_CONDITION(m_day >= 1 && m_day <= daysInMonth(m_year, m_month));
}

std::optional<Date> Date::tryMake(int year, int month, int day) {
    // The month is tested as a plain int before the cast, and daysInMonth is reached only with a
    // valid one. The month counts from 0 here, so 29 February 2024 is (2024, 1, 29).
    if (year <= 0 || !validMonth(month) || day < 1 || day > daysInMonth(year, static_cast<Month>(month)))
        return std::nullopt;
    return Date(year, static_cast<Month>(month), day);
}

Date Date::today() {
    const platform::SystemTime t = platform::localTime();
    // The clock's month number goes through monthFromNumber because Month has its own numbering.
    return Date(t.year, monthFromNumber(t.month), t.day);
}

TimeOfDay::TimeOfDay(int hour, int minute, int second) : m_hour(hour), m_minute(minute), m_second(second) {
    CHECK_CONDITION(m_hour >= 0 && m_hour <= 23);
    CHECK_CONDITION(m_minute >= 0 && m_minute <= 59);
    CHECK_CONDITION(m_second >= 0 && m_second <= 59);
}

std::optional<TimeOfDay> TimeOfDay::tryMake(int hour, int minute, int second) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    return TimeOfDay(hour, minute, second);
}

bool lessThan(const Date& a, const Date& b) {
    // The first part that differs decides, from year down to day.
    if (a.year() != b.year()) return a.year() < b.year();
    if (a.month() != b.month()) return a.month() < b.month();
    return a.day() < b.day();
}

bool equals(const Date& a, const Date& b) {
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

void setSystemTime(const CTimeStamp& t) {
    // The user and the PC give the time the clock is to show, so it is set
    // as local time.
    bool set = false;
    // The parts are tested again before they are narrowed to 16 bits. Without the limit on the
    // year, 65537 would be stored as 1.
    if (t.date.year() <= 0xFFFF && Date::tryMake(t.date.year(), t.date.month(), t.date.day()) &&
        TimeOfDay::tryMake(t.time.hour(), t.time.minute(), t.time.second())) {
        platform::SystemTime now;
        now.year = static_cast<std::uint16_t>(t.date.year());
        // Back from the Month value to the clock's numbering, the reverse of what today() does.
        now.month = static_cast<std::uint16_t>(monthNumber(t.date.month()));
        now.dayOfWeek = 0;
        now.day = static_cast<std::uint16_t>(t.date.day());
        now.hour = static_cast<std::uint16_t>(t.time.hour());
        now.minute = static_cast<std::uint16_t>(t.time.minute());
        now.second = static_cast<std::uint16_t>(t.time.second());
        now.milliseconds = 0;
        set = platform::setLocalTime(now);
    }
    // A rejected time and a failed setLocalTime both end with this error code, which is set before
    // the check below runs.
    if (!set) platform::setLastError(platform::ERROR_INVALID_PARAMETER);
    core::verifyNonZero(set, "SetSystemTime(&now)", __FILE__, __LINE__);
}

std::wstring monthName(Month month) {
    // Guards the table index; an unknown month shows as "?".
    if (!validMonth(month)) return L"?";
    return StringManager::getString(kMonthNameIds[month]);
}

std::wstring formatDate(const Date& date) {
    const std::wstring name = monthName(date.month());
    const std::wstring day = zeroPadded(date.day(), 2);
    const std::wstring year = zeroPadded(date.year(), 4);
    // For the fifth day of a month in 2024, Russian gives 05/name/2024 and the other languages
    // name/05/2024.
    if (StringManager::isRussian()) return day + L"/" + name + L"/" + year;
    return name + L"/" + day + L"/" + year;
}

std::wstring formatTime(const TimeOfDay& time) {
    // Seconds are dropped, not rounded: 09:05:59 gives "09:05".
    return zeroPadded(time.hour(), 2) + L":" + zeroPadded(time.minute(), 2);
}

std::wstring formatDateTime(const CTimeStamp& t) { return formatDate(t.date) + L" " + formatTime(t.time); }

}  // namespace TimeUtil
