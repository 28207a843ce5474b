#pragma once
// Calendar values (a date, a time of day), the device clock and the display
// formats of dates and times. Making a Date or TimeOfDay out of range is a
// failed check; values from outside go through tryMake first.

#include <optional>
#include <string>

class CTimeStamp;

namespace TimeUtil {

enum Month : int {
    january, february, march, april, may, june,
    july, august, september, october, november, december
};

// Days of the month; 0 for a month out of range.
int daysInMonth(int year, Month month);
inline Month monthFromNumber(int n) { return static_cast<Month>(n - 1); }
inline int monthNumber(Month month) { return month + 1; }

class Date {
public:
    Date(int year, Month month, int day);
    // The date, or nothing when it is not one (month 0 to 11).
    static std::optional<Date> tryMake(int year, int month, int day);
    // The device's local date.
    static Date today();

    int year() const { return m_year; }
    Month month() const { return m_month; }
    int day() const { return m_day; }

private:
    friend class ::CTimeStamp;
    struct Unchecked {};
    Date(int year, Month month, int day, Unchecked) : m_year(year), m_month(month), m_day(day) {}

    int m_year;
    Month m_month;
    int m_day;
};

class TimeOfDay {
public:
    TimeOfDay(int hour, int minute, int second);
    static std::optional<TimeOfDay> tryMake(int hour, int minute, int second);

    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }

private:
    friend class ::CTimeStamp;
    struct Unchecked {};
    TimeOfDay(int hour, int minute, int second, Unchecked) : m_hour(hour), m_minute(minute), m_second(second) {}

    int m_hour;
    int m_minute;
    int m_second;
};

bool lessThan(const Date& a, const Date& b);
bool equals(const Date& a, const Date& b);

// Sets the device clock to read `timeStamp` from now on. The host clock is
// never touched. A value that is no valid date and time is a failed check.
void setSystemTime(const CTimeStamp& timeStamp);

// The month's short name in the current language; "?" for a month out of range.
std::wstring monthName(Month month);
// "May/03/2024", or "03/May/2024" while Russian is selected.
std::wstring formatDate(const Date& date);
// "09:05" (no seconds).
std::wstring formatTime(const TimeOfDay& time);
std::wstring formatDateTime(const CTimeStamp& timeStamp);

}  // namespace TimeUtil
