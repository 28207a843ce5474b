/*
 * Readings are turned into short texts of four digits with a unit prefix, and the tests check the
 * digits, the choice of prefix and the rounding. decompose yields the four digits and the
 * exponent, while formatValue puts a value into a row given by its exponent and shows dashes when
 * it does not fit. Rounding is compared with exact integer arithmetic, so the expected digits do
 * not come from another floating-point conversion. Parsing text back and running on several
 * threads are covered at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <boost/multiprecision/cpp_int.hpp>
#include <functional>
#include <random>
#include <limits>
#include <thread>
#include <vector>

#include "core/NumberFormat.h"
#include "platform/Debug.h"

namespace {

using namespace NumberFormat;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Each case holds a call and not a result, so one table can mix formatters with different
// arguments.
struct FormatCase {
    const char* what;
    std::function<FormattedValue()> format;
    FormattedValue expected;
};

TEST(NumberFormatTest, Formatters) {
    // The second argument of formatValue is the exponent of the first digit shown. In row 1 the
    // last digit is worth 0.01, so 99.996 rounds to 100.00, one digit too many, and shows dashes.
    // formatAuto instead moves to the next row, as 9.99961 gives 10.00. A negative value that
    // rounds to zero keeps its minus sign, but negative zero loses it. NaN gives empty digits with
    // the unit kept.
    const std::vector<FormatCase> cases = {
        {"auto 0", [] { return formatAuto(0, L"W"); }, {L"0.000", L"W"}},
        {"auto -0.00123", [] { return formatAuto(-0.00123, L"W"); }, {L"-1.230", L"mW"}},
        {"auto 1234.5", [] { return formatAuto(1234.5, L"W"); }, {L"1.235", L"kW"}},
        {"auto 12.34", [] { return formatAuto(12.34, L"J"); }, {L"12.34", L"J"}},
        {"auto 0.5e-6", [] { return formatAuto(0.5e-6, L"W"); }, {L"500.0", L"nW"}},
        {"auto 3e-5", [] { return formatAuto(3e-5, L"W"); }, {L"30.00", L"\u00B5W"}},
        {"auto 9.99961", [] { return formatAuto(9.99961, L""); }, {L"10.00", L""}},
        {"auto 2.5e13", [] { return formatAuto(2.5e13, L"W"); }, {L"25.00", L"TW"}},
        {"auto NaN", [] { return formatAuto(nan, L"W"); }, {L"", L"W"}},
        {"auto +inf", [] { return formatAuto(inf, L"W"); }, {L"----", L"W"}},
        {"auto -inf", [] { return formatAuto(-inf, L"W"); }, {L"----", L"W"}},
        {"below the table", [] { return formatValue(5e-16, -16, L"J"); }, {L"0.000", L"fJ"}},
        {"above the table", [] { return formatValue(1e16, 15, L"W"); }, {L"----", L"TW"}},
        {"rounds out of its row", [] { return formatValue(99.996, 1, L""); }, {L"----", L""}},
        {"small in a big row", [] { return formatValue(0.005, 0, L"W"); }, {L"0.005", L"W"}},
        {"negative rounds to zero", [] { return formatValue(-0.0001, 0, L"W"); }, {L"-0.000", L"W"}},
        {"negative zero", [] { return formatValue(-0.0, 0, L"W"); }, {L"0.000", L"W"}},
        {"NaN in a row", [] { return formatValue(nan, 3, L"W"); }, {L"", L"kW"}},
        {"infinity in a row", [] { return formatValue(inf, -3, L"W"); }, {L"----", L"mW"}},
        {"huge in a row", [] { return formatValue(1e300, -15, L"W"); }, {L"----", L"fW"}},
        {"at least, own exponent lower", [] { return formatAtLeast(0.5, L"W", 0); }, {L"0.500", L"W"}},
        {"at least, zero", [] { return formatAtLeast(0, L"W", 3); }, {L"0.000", L"kW"}},
        {"at least, own exponent higher", [] { return formatAtLeast(4500, L"W", 0); }, {L"4.500", L"kW"}},
        {"at least, NaN", [] { return formatAtLeast(nan, L"W", -3); }, {L"", L"mW"}},
        {"two decimals", [] { return formatTwoDecimals(-3.14159, L"dBm"); }, {L"-3.14", L"dBm"}},
        {"without prefix 1500", [] { return formatWithoutPrefix(1500); }, {L"----", L""}},
        {"without prefix 0.5", [] { return formatWithoutPrefix(0.5); }, {L"0.500", L""}},
        {"without prefix 0.0123", [] { return formatWithoutPrefix(0.0123); }, {L"0.012", L""}},
        {"without prefix 123.44", [] { return formatWithoutPrefix(123.44); }, {L"123.4", L""}},
        {"without prefix NaN", [] { return formatWithoutPrefix(nan); }, {L"", L""}},
        {"without prefix inf", [] { return formatWithoutPrefix(inf); }, {L"----", L""}},
        {"placeholder", [] { return placeholderReading(L"/cm\u00B2"); }, {L"-8.888", L"W/cm\u00B2"}},
        {"plain placeholder", [] { return placeholderPlainReading(); }, {L"-8.888", L""}},
        {"dBm placeholder", [] { return placeholderDbmReading(); }, {L"-88.88", L"dBm"}},
    };
    for (const auto& c : cases) {
        const FormattedValue got = c.format();
        EXPECT_EQ(got.digits, c.expected.digits) << c.what;
        EXPECT_EQ(got.unit, c.expected.unit) << c.what;
    }
    EXPECT_EQ(formatAuto(-0.00123, L"W").toString(), L"-1.230mW");
}

TEST(NumberFormatTest, OnlyAValueTooWideForItsRowPrintsTheLine) {
    platform::DebugCapture capture;
    // Four values go into the same row. Infinity and NaN are handled without a line, so two lines
    // are expected.
    formatValue(99.996, 1, L"");
    formatValue(inf, 1, L"");
    formatValue(nan, 1, L"");
    formatValue(1e300, 1, L"");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], L"format number value out of range (displayDigits 10000 with exponent 1)");
    // 1e300 is far beyond an int, so the printed number stops at 2147483647, the largest 32-bit
    // value.
    EXPECT_EQ(capture.lines()[1], L"format number value out of range (displayDigits 2147483647 with exponent 1)");
}

TEST(NumberFormatTest, DecomposeExponentsAndScientific) {
    struct Case { double value; DecimalParts parts; const wchar_t* scientific; };
    // The value is digits * 10^(exponent - 3), so {1250, -3} means 1250 * 10^-6 = 0.00125. 9.99961
    // rounds to 10000, which becomes 1000 with the exponent raised to 1. Infinity and NaN have no
    // digits and give {0, 0}, though the scientific text still names them.
    for (Case c : {Case{0.00125, {1250, -3}, L"1.250e-03"}, Case{25000, {2500, 4}, L"2.500e+04"},
                   Case{0, {0, 0}, L"0.000e+00"}, Case{-0.0, {0, 0}, L"0.000e+00"},
                   Case{9.99961, {1000, 1}, L"1.000e+01"}, Case{-7.5e-300, {-7500, -300}, L"-7.500e-300"},
                   Case{inf, {0, 0}, L"inf"}, Case{-inf, {0, 0}, L"-inf"}, Case{nan, {0, 0}, L"nan"}}) {
        EXPECT_EQ(decompose(c.value), c.parts) << c.value;
        EXPECT_EQ(formatScientific(c.value), c.scientific) << c.value;
    }
    // The four digits against the threshold: 2999 stays, 3000 goes a decade up.
    EXPECT_EQ(prefixExponent(2.999, 3000), 0);
    EXPECT_EQ(prefixExponent(3.0, 3000), 1);
    // One exponent for each threshold: the digits 2800 are below 3000 and stay at 0, but they have
    // reached 2700 and go up to 1.
    EXPECT_EQ(prefixExponents(2.8, 3000, 2700), std::make_pair(0, 1));
    // Exponents stop at the ends of the prefix table, 14 above and -15 below.
    EXPECT_EQ(prefixExponent(9e20, 3000), 14);
    EXPECT_EQ(prefixExponent(1e-20, 3000), -15);
    EXPECT_EQ(prefixExponent(nan, 3000), 0);
}

// The exact value of the double, a x 10^-place, rounded half up: integer
// arithmetic on m x 2^e, independent of any decimal conversion.
std::int64_t exactRounding(double a, int place) {
    using boost::multiprecision::cpp_int;
    int e = 0;
    // frexp gives a fraction from 0.5 up to 1. A double has 53 significant bits, so multiplying by
    // 2^53 yields a whole number without loss, and the exponent drops by 53 to match.
    const double m = std::frexp(a, &e);
    cpp_int num = static_cast<std::int64_t>(std::ldexp(m, 53));
    cpp_int den = 1;
    e -= 53;
    if (e >= 0) num <<= e; else den <<= -e;
    // Dividing by 10^place is done on whichever side keeps both numbers whole.
    if (place <= 0) num *= boost::multiprecision::pow(cpp_int(10), -place);
    else den *= boost::multiprecision::pow(cpp_int(10), place);
    // Adding half before the division rounds half up: 5/2 becomes (10 + 2) / 4 = 3. This holds for
    // positive values, which is what the caller passes.
    const cpp_int rounded = (2 * num + den) / (2 * den);
    // The cap keeps the result inside 64 bits. Callers only need to know that it is 10000 or more.
    return rounded > 100000 ? 100000 : static_cast<std::int64_t>(rounded);
}

TEST(NumberFormatTest, TiesAndNearTiesRoundByTheStoredValue) {
    struct Case { double value; DecimalParts parts; };
    // 0.34665 is stored above its tie, 0.00012345 below; 19305 and 5.4475e14
    // are exact ties and both go up, as the display digits do.
    for (Case c : {Case{0.34665, {3467, -1}}, Case{0.00012345, {1234, -4}}, Case{19305, {1931, 4}},
                   Case{544750000000000, {5448, 14}}, Case{-19305, {-1931, 4}}, Case{1.0005, {1000, 0}},
                   Case{9.9995, {9999, 0}}, Case{99995000, {1000, 8}}, Case{9.9995e-11, {9999, -11}}}) {
        EXPECT_EQ(decompose(c.value), c.parts) << c.value;
    }
    // Readings that fit in four digits are shown, not "----".
    EXPECT_EQ(formatAuto(9.9995, L"W"), (FormattedValue{L"9.999", L"W"}));
    // 99995000 is exactly 9999.5 steps of 10000, so it rounds up to 10000 and moves a decade
    // higher, from 99.99 to 100.0.
    EXPECT_EQ(formatAuto(99995000, L"W"), (FormattedValue{L"100.0", L"MW"}));
    EXPECT_EQ(formatAuto(9.9995e-11, L"W"), (FormattedValue{L"99.99", L"pW"}));
    EXPECT_EQ(formatValue(0.5, 0, L"W"), (FormattedValue{L"0.500", L"W"}));
    EXPECT_EQ(formatValue(0.0005, 0, L"W"), (FormattedValue{L"0.001", L"W"}));  // 0.0005 is stored above
    EXPECT_EQ(formatValue(0.00049999999999999, 0, L"W"), (FormattedValue{L"0.000", L"W"}));
    // In row 3 the last digit is worth 1, so 2.5 lies exactly between 2 and 3.
    EXPECT_EQ(formatValue(2.5, 3, L"W"), (FormattedValue{L"0.003", L"kW"}));  // exact tie, up
}

TEST(NumberFormatTest, DigitsAgreeWithExactArithmetic) {
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int> digits(10000, 99999);
    std::uniform_int_distribution<int> decade(-20, 16);
    std::uniform_int_distribution<int> nudge(-2, 2);
    std::uniform_real_distribution<double> any(1.0, 10.0);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        // Five-digit decimals ending in 5 are the ties, the doubles next to
        // them the near-ties; every other value is any reading at all.
        const int d = digits(random) / 10 * 10 + 5;
        double v = i % 2 ? d * std::pow(10.0, decade(random)) : any(random) * std::pow(10.0, decade(random));
        // Each step moves to the neighbouring double, up for a positive count and down for a
        // negative one, until the count reaches 0.
        for (int n = nudge(random); n != 0; n += n > 0 ? -1 : 1) v = std::nextafter(v, n > 0 ? HUGE_VAL : 0.0);
        const DecimalParts parts = decompose(v);
        // The exponent belongs to the first of four digits, so the last one stands three places
        // lower.
        int place = parts.exponent - 3;
        std::int64_t expected = exactRounding(v, place);
        // Five digits mean the value belongs one decade higher. It is rounded again from the exact
        // value, because rounding an already rounded number could go wrong. If decompose left its
        // exponent too low, place moves on and the exponent check fails.
        if (expected >= 10000) expected = exactRounding(v, ++place);
        ASSERT_EQ(parts.digits, expected) << v;
        ASSERT_EQ(parts.exponent, place + 3) << v;
        // The value is also tried in the next two rows, where fewer of its digits are left and
        // rounding falls at another place.
        for (int e : {parts.exponent, parts.exponent + 1, parts.exponent + 2}) {
            if (e < -15 || e > 14) continue;
            const std::int64_t want = exactRounding(v, e - 3);
            const FormattedValue got = formatValue(v, e, L"W");
            std::wstring plain;
            // Without the point the digits read as a whole number of last-place steps: 0.005
            // becomes 0005, which is 5.
            for (wchar_t c : got.digits) if (c != L'.') plain += c;
            if (want >= 10000) ASSERT_EQ(got.digits, L"----") << v << " at " << e;
            else ASSERT_EQ(std::stoll(plain), want) << v << " at " << e;
            ++checked;
        }
    }
    // Rows outside the table are skipped, so this makes sure enough comparisons were really made.
    EXPECT_GT(checked, 20000);
}

TEST(NumberFormatTest, ParseValueWithUnit) {
    struct Case { const wchar_t* text; double value; const wchar_t* unit; };
    // A prefix is split off only where a unit follows it: 5fJ is 5e-15 J, but 5fc stays 5 and its
    // unit comes back empty. Both k and K mean a thousand, and u stands for the micro sign. Text
    // without a number gives 0 with the whole text as its unit.
    for (Case c : {Case{L"30mW", 0.03, L"W"}, Case{L"3W", 3, L"W"}, Case{L"10uJ", 1e-5, L"J"},
                   Case{L"10\u00B5J", 1e-5, L"J"}, Case{L"300", 300, L""}, Case{L"2kfc", 2000, L"fc"},
                   Case{L"2Kfc", 2000, L"fc"}, Case{L"5fc", 5, L""}, Case{L"5fJ", 5e-15, L"J"},
                   Case{L"1.5GHz", 1.5e9, L"Hz"}, Case{L"abc", 0, L"abc"}, Case{L"", 0, L""},
                   Case{L"20lux", 20, L"lux"}}) {
        const ValueWithUnit got = parseValueWithUnit(c.text);
        EXPECT_DOUBLE_EQ(got.value, c.value) << c.text;
        EXPECT_EQ(got.unit, c.unit) << c.text;
    }
    EXPECT_EQ(siMultiplier(L"k"), 1e3);
    EXPECT_EQ(siMultiplier(L""), 1.0);
    // An unknown prefix gives NaN, while an empty one is a plain factor of 1.
    EXPECT_TRUE(std::isnan(siMultiplier(L"W")));
    EXPECT_EQ(siPrefixes().size(), 12u);
}

TEST(NumberFormatTest, SameResultsOnManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the vector never grows, so no lock is needed.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            // The threads use different values, so digits leaking from one to another would show
            // as a mismatch.
            const double value = 1.0 + t * 1.1111;  // 1.000, 2.111, 3.222, 4.333
            const std::wstring expected = formatScientific(value);
            for (int i = 0; i < 20000; ++i)
                if (formatScientific(value) != expected || formatAuto(value, L"W").digits.size() != 5) ++wrong[t];
        });
    // The counts are read only after the threads have ended.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
