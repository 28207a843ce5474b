/*
 * Pins down the calendar and clock helpers: month lengths, range checks, comparison, text in two
 * languages, and reading and setting the device clock. Date and TimeOfDay check their values when
 * built on their own, while CTimeStamp accepts anything, so the formatting and setSystemTime tests
 * use it to bring bad values in. Month counts from 0, so month 12 in these tables is one past
 * december. Language, loaded texts and the device clock outlive a test, so the Russian test and
 * the one that sets the clock restore them at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "core/CTimeStamp.h"
#include "core/ConfigurationManager.h"
#include "core/StringManager.h"
#include "core/TimeUtil.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/Trap.h"
#include "support/LpmProcess.h"

using namespace TimeUtil;

namespace {

// Narrows plain ints into the 16-bit fields of the platform's time. The month here counts from 1,
// one more than the Month value: 2 means february.
platform::SystemTime localTime(int year, int month, int day, int hour, int minute, int second) {
    platform::SystemTime t;
    t.year = static_cast<std::uint16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = static_cast<std::uint16_t>(hour);
    t.minute = static_cast<std::uint16_t>(minute);
    t.second = static_cast<std::uint16_t>(second);
    return t;
}

}  // namespace

TEST(TimeUtil, DaysInMonthKnowsLeapYears) {
    struct Case {
        int year;
        Month month;
        int days;
    };
    // A century year is a leap year only when 400 divides it: 2000 gives 29 days, 1900 and 2100
    // give 28. A month outside 0 to 11 gives 0 days instead of a failed check.
    const Case cases[] = {
        {2000, february, 29}, {2024, february, 29}, {1900, february, 28}, {2023, february, 28},
        {2100, february, 28}, {2023, january, 31},  {2023, april, 30},    {2023, december, 31},
        {2023, static_cast<Month>(12), 0}, {2023, static_cast<Month>(-1), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(daysInMonth(c.year, c.month), c.days) << c.year << " " << c.month;
    EXPECT_EQ(monthFromNumber(1), january);
    EXPECT_EQ(monthNumber(december), 12);
}

TEST(TimeUtil, OutOfRangeValuesAreFailedChecksAndTryMakeRefusesThem) {
    struct Case {
        int a, b, c;
        const wchar_t* check;
    };
    // Each row breaks one rule and names the check that reports it. The day limit depends on year
    // and month: february 2023 has 28 days, so day 29 fails, while the same day is accepted for
    // 2024 below.
    const Case dates[] = {
        {0, 0, 1, L"'m_year > 0'"},
        {2023, 12, 1, L"'m_month >= january && m_month <= december'"},
        {2023, -1, 1, L"'m_month >= january && m_month <= december'"},
        {2023, 1, 29, L"'m_day >= 1 && m_day <= daysInMonth(m_year, m_month)'"},
        {2023, 0, 0, L"'m_day >= 1 && m_day <= daysInMonth(m_year, m_month)'"},
    };
    for (const Case& c : dates) {
        // A capture for each row, so that the message of an earlier row cannot satisfy this one.
        // The constructor halts the thread on a bad value; tryMake takes the same numbers and
        // returns an empty optional.
        platform::DebugCapture capture;
        EXPECT_THROW(Date(c.a, static_cast<Month>(c.b), c.c), platform::ThreadHalt);
        EXPECT_TRUE(capture.contains(std::wstring(L"FAILED: ") + c.check + L" == false")) << capture.text();
        EXPECT_FALSE(Date::tryMake(c.a, c.b, c.c).has_value());
    }
    const Case times[] = {
        {24, 0, 0, L"'m_hour >= 0 && m_hour <= 23'"},
        {-1, 0, 0, L"'m_hour >= 0 && m_hour <= 23'"},
        {0, 60, 0, L"'m_minute >= 0 && m_minute <= 59'"},
        {0, 0, 60, L"'m_second >= 0 && m_second <= 59'"},
    };
    for (const Case& c : times) {
        platform::DebugCapture capture;
        EXPECT_THROW(TimeOfDay(c.a, c.b, c.c), platform::ThreadHalt);
        EXPECT_TRUE(capture.contains(std::wstring(L"FAILED: ") + c.check + L" == false")) << capture.text();
        EXPECT_FALSE(TimeOfDay::tryMake(c.a, c.b, c.c).has_value());
    }
    const auto leap = Date::tryMake(2024, february, 29);
    ASSERT_TRUE(leap.has_value());
    EXPECT_EQ(leap->day(), 29);
    EXPECT_TRUE(TimeOfDay::tryMake(23, 59, 59).has_value());
}

TEST(TimeUtil, LessThanAndEquals) {
    struct Case {
        Date a, b;
        bool less, equal;
    };
    // The year outweighs the month, and the month the day: 31 December 2023 comes before 1 January
    // 2024 although its month and day are both larger.
    const Case cases[] = {
        {{2023, december, 31}, {2024, january, 1}, true, false},
        {{2024, january, 1}, {2023, december, 31}, false, false},
        {{2024, may, 3}, {2024, may, 3}, false, true},
        {{2024, january, 31}, {2024, february, 1}, true, false},
        {{2024, may, 2}, {2024, may, 3}, true, false},
        {{2024, may, 4}, {2024, may, 3}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lessThan(c.a, c.b), c.less);
        EXPECT_EQ(equals(c.a, c.b), c.equal);
    }
}

TEST(TimeUtil, EnglishFormats) {
    const wchar_t* names[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                              L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    for (int m = january; m <= december; ++m) EXPECT_EQ(monthName(static_cast<Month>(m)), names[m]);
    EXPECT_EQ(formatDate(Date(2024, may, 3)), L"May/03/2024");
    // The year is padded to four digits, so 987 becomes 0987.
    EXPECT_EQ(formatDate(Date(987, december, 25)), L"Dec/25/0987");
    // Seconds are cut off, not rounded: 09:05:59 stays 09:05.
    EXPECT_EQ(formatTime(TimeOfDay(9, 5, 59)), L"09:05");
    EXPECT_EQ(formatDateTime(CTimeStamp(2024, may, 3, 23, 0, 1)), L"May/03/2024 23:00");
}

TEST(TimeUtil, AnUncheckedTimeStampOutOfRangeStillFormats) {
    EXPECT_EQ(monthName(static_cast<Month>(12)), L"?");
    // An unknown month becomes a question mark, while the day is printed as it stands, even 40.
    EXPECT_EQ(formatDateTime(CTimeStamp(2024, 12, 40, 7, 8, 99)), L"?/40/2024 07:08");
    EXPECT_EQ(formatDate(CTimeStamp(2024, -5, 1, 0, 0, 0).date), L"?/01/2024");
}

TEST(TimeUtil, RussianPutsTheDayFirst) {
    lpmtest::TempFolder app;
    platform::setAppFolder(app.path());
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // initialise runs.
    std::ofstream(app.path() / "LangRussian.dll") << "10058 \"\xD0\x9C\xD0\xB0\xD0\xB9\"\n";  // May
    platform::FakeBoard board;
    // Language first, then initialise, both here and when going back to English. The day-first
    // order follows the language and not the text found: June falls back to its English name, yet
    // the day still leads.
    ConfigurationManager::setLanguage(ConfigurationManager::russian);
    StringManager::initialise();
    EXPECT_EQ(formatDate(Date(2024, may, 3)), L"03/\u041C\u0430\u0439/2024");
    EXPECT_EQ(formatDate(Date(2024, june, 3)), L"03/Jun/2024");  // no Russian text: the English one
    EXPECT_EQ(formatDateTime(CTimeStamp(2024, may, 3, 9, 5, 59)), L"03/\u041C\u0430\u0439/2024 09:05");
    ConfigurationManager::setLanguage(ConfigurationManager::english);
    StringManager::initialise();
    EXPECT_EQ(formatDate(Date(2024, may, 3)), L"May/03/2024");
}

TEST(TimeUtil, TodayAndNowReadTheDeviceClock) {
    platform::FakeLocalTime clock(localTime(2024, 2, 29, 23, 59, 58));
    const Date today = Date::today();
    EXPECT_EQ(today.year(), 2024);
    EXPECT_EQ(today.month(), february);
    EXPECT_EQ(today.day(), 29);
    // One second after 23:59:58 is the last second before midnight, so the date must still be the
    // 29th.
    clock.advanceMs(1000);
    const CTimeStamp now = CTimeStamp::now();
    EXPECT_TRUE(equals(now.date, Date(2024, february, 29)));
    EXPECT_EQ(now.time.hour(), 23);
    EXPECT_EQ(now.time.minute(), 59);
    EXPECT_EQ(now.time.second(), 59);
}

TEST(TimeUtil, SetSystemTimeSetsTheDeviceClockOnly) {
    // Reads the host's clock through the standard library, which lets the test tell it apart from
    // the device clock.
    const auto hostNow = [] {
        const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        ::localtime_r(&t, &tm);
        return tm;
    };
    const int hostYear = hostNow().tm_year + 1900;
    setSystemTime(CTimeStamp(2031, june, 15, 10, 20, 30));
    const CTimeStamp now = CTimeStamp::now();
    EXPECT_TRUE(equals(now.date, Date(2031, june, 15)));
    EXPECT_EQ(now.time.hour(), 10);
    EXPECT_EQ(now.time.minute(), 20);
    // The device clock runs on after it is set, so the reading may be a little past 30.
    EXPECT_NEAR(now.time.second(), 30, 2);
    EXPECT_EQ(hostNow().tm_year + 1900, hostYear);  // the host clock is where it was

    // CTimeStamp lets these be built, so the refusal comes from setting the clock. The year 70000
    // does not fit in 16 bits: cut down it would be 4464, a believable year.
    for (const CTimeStamp& bad : {CTimeStamp(2031, february, 30, 0, 0, 0), CTimeStamp(70000, january, 1, 0, 0, 0),
                                  CTimeStamp(2031, january, 1, 24, 0, 0)}) {
        platform::DebugCapture capture;
        EXPECT_THROW(setSystemTime(bad), platform::ThreadHalt);
        EXPECT_TRUE(capture.contains(L"FAILED: 'SetSystemTime(&now)' == 0 with GetLastError() == 87"))
            << capture.text();
    }
    EXPECT_TRUE(equals(CTimeStamp::now().date, Date(2031, june, 15)));  // unchanged by the failed calls

    const std::tm host = hostNow();  // back to the host's time for the tests after this one
    // tm_mon counts from 0 like Month and goes in unchanged, but tm_year counts from 1900. tm_sec
    // can be 60 in a leap second, which is out of range here, hence the cap at 59.
    setSystemTime(CTimeStamp(host.tm_year + 1900, host.tm_mon, host.tm_mday, host.tm_hour, host.tm_min,
                             std::min(host.tm_sec, 59)));
    EXPECT_EQ(Date::today().year(), hostNow().tm_year + 1900);
}
