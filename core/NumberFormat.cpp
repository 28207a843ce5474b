#include "core/NumberFormat.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Saturate.h"
#include "platform/Debug.h"

namespace NumberFormat {

namespace {

constexpr int MIN_EXPONENT = -15;
constexpr int MAX_EXPONENT = 14;

struct DisplayRow {
    std::wstring_view prefix;
    double scale;  // 10^(3 - e): brings the value to four digits
    int decimals;
};

// One row per display exponent -15..14.
constexpr std::array<DisplayRow, 30> DISPLAY_ROWS = {{
    {L"f", 1e18, 3}, {L"f", 1e17, 2}, {L"f", 1e16, 1},
    {L"p", 1e15, 3}, {L"p", 1e14, 2}, {L"p", 1e13, 1},
    {L"n", 1e12, 3}, {L"n", 1e11, 2}, {L"n", 1e10, 1},
    {L"\u00B5", 1e9, 3}, {L"\u00B5", 1e8, 2}, {L"\u00B5", 1e7, 1},
    {L"m", 1e6, 3}, {L"m", 1e5, 2}, {L"m", 1e4, 1},
    {L"", 1000, 3}, {L"", 100, 2}, {L"", 10, 1},
    {L"k", 1, 3}, {L"k", 0.1, 2}, {L"k", 0.01, 1},
    {L"M", 1e-3, 3}, {L"M", 1e-4, 2}, {L"M", 1e-5, 1},
    {L"G", 1e-6, 3}, {L"G", 1e-7, 2}, {L"G", 1e-8, 1},
    {L"T", 1e-9, 3}, {L"T", 1e-10, 2}, {L"T", 1e-11, 1},
}};

constexpr std::array<SiPrefix, 12> SI_PREFIXES = {{
    {L"T", 12, 1e12},
    {L"G", 9, 1e9},
    {L"M", 6, 1e6},
    {L"k", 3, 1e3},
    {L"K", 3, 1e3},
    {L"", 0, 1},
    {L"m", -3, 1e-3},
    {L"u", -6, 1e-6},
    {L"\u00B5", -6, 1e-6},
    {L"n", -9, 1e-9},
    {L"p", -12, 1e-12},
    {L"f", -15, 1e-15},
}};

std::wstring prefixed(std::wstring_view prefix, std::wstring_view unit) {
    std::wstring text;
    text.reserve(prefix.size() + unit.size());
    text.append(prefix).append(unit);
    return text;
}

// The conversion must not depend on the process's locale (a decimal comma).
locale_t cLocale() {
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

}  // namespace

std::span<const SiPrefix> siPrefixes() { return SI_PREFIXES; }

namespace {

// A finite positive double in decimal: `digits` (up to 18 of them, as an
// integer) times 10^`lastPlace`, correctly rounded to nearest by to_chars.
struct Decimal {
    std::int64_t digits = 0;
    int count = 0;      // how many digits were printed
    int exponent = 0;   // of the first digit
    int lastPlace = 0;  // of the last digit
};

Decimal printed(double a, int precision) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::scientific, precision);
    Decimal d;
    const char* p = buffer;
    for (; p != result.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') {
            d.digits = d.digits * 10 + (*p - '0');
            ++d.count;
        }
    int e = 0;
    std::from_chars(p + 1 + (p[1] == '+'), result.ptr, e);
    d.exponent = e;
    d.lastPlace = e - d.count + 1;
    return d;
}

// Whether the digits after `kept` leading ones of a's exact expansion reach
// one half. Printing 40 digits settles every tie a double can come close to
// within the range readings use (the nearest a double gets to a short
// decimal tie there is far above 1e-40 of it).
bool tailAtLeastHalf(double a, int kept) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::scientific, 40);
    int seen = 0;
    for (const char* p = buffer; p != result.ptr && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (seen++ == kept) return *p >= '5';
    }
    return false;
}

// The printed digits without their last one, rounded half up by it.
std::int64_t droppingLastDigit(double a, const Decimal& d) {
    const int last = static_cast<int>(d.digits % 10);
    const bool up = last == 5 ? tailAtLeastHalf(a, d.count - 1) : last > 5;
    return d.digits / 10 + (up ? 1 : 0);
}

bool powerOfTen(std::int64_t n) {
    while (n >= 10 && n % 10 == 0) n /= 10;
    return n == 1;
}

constexpr std::int64_t TOO_MANY = 10'000'000;

// 10^k for |k| <= 300, each within an ulp.
constexpr int POW10_LIMIT = 300;
const std::array<double, 2 * POW10_LIMIT + 1>& powersOfTen() {
    static const auto table = [] {
        std::array<double, 2 * POW10_LIMIT + 1> t{};
        for (int k = -POW10_LIMIT; k <= POW10_LIMIT; ++k) t[static_cast<std::size_t>(k + POW10_LIMIT)] = std::pow(10.0, k);
        return t;
    }();
    return table;
}

// The quick way: x = a x 10^k in binary is off by a few ulps at most, far
// less than 1e-8 below a million, so a fraction clear of one half rounds the
// same as the exact value would. False when it cannot tell.
bool quickRounding(double a, int k, std::int64_t& rounded) {
    if (k < -POW10_LIMIT || k > POW10_LIMIT) return false;
    const double x = a * powersOfTen()[static_cast<std::size_t>(k + POW10_LIMIT)];
    if (!(x < 1e6)) return false;
    const double whole = std::floor(x);
    const double fraction = x - whole;
    if (std::fabs(fraction - 0.5) < 1e-8) return false;
    rounded = static_cast<std::int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    return true;
}

// a x 10^-place rounded half up, from a's exact value (no product rounded in
// binary first); TOO_MANY for anything of seven digits or more.
std::int64_t roundedAt(double a, int place) {
    if (!(a > 0)) return 0;
    if (std::int64_t quick = 0; quickRounding(a, -place, quick)) return quick;
    int exponent = static_cast<int>(std::floor(std::log10(a)));
    // log10 may miss the decade by one near a power of ten, and a rounding
    // may carry into the next: print again at the decade the print showed.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (exponent - place >= 7) return TOO_MANY;
        if (exponent < place - 1) return 0;
        // One digit more than kept, so that its rounding shows the side.
        const Decimal d = printed(a, exponent - place + 1);
        if (d.lastPlace == place - 1) return droppingLastDigit(a, d);
        // Rounded up into the next decade: a power of ten, exact at `place`.
        if (d.lastPlace == place && d.exponent == exponent + 1 && powerOfTen(d.digits)) return d.digits;
        exponent = d.exponent;
    }
    return 0;  // not reached
}

}  // namespace

DecimalParts decompose(double value) {
    if (!std::isfinite(value) || value == 0) return {};
    const double a = std::fabs(value);
    if (a >= 1e-290 && a <= 1e290) {
        const int estimate = static_cast<int>(std::floor(std::log10(a)));
        std::int64_t quick = 0;
        // Four digits from the estimated decade; a decade off shows as fewer or more.
        if (quickRounding(a, 3 - estimate, quick) && quick >= 1000 && quick <= 10000) {
            const bool carried = quick == 10000;
            const auto digits = static_cast<std::int32_t>(carried ? 1000 : quick);
            return {value < 0 ? -digits : digits, estimate + (carried ? 1 : 0)};
        }
    }
    // Five digits: the four kept and the one that rounds them.
    const Decimal d = printed(a, 4);
    int exponent = d.exponent;
    auto digits = static_cast<std::int32_t>(droppingLastDigit(a, d));
    if (digits >= 10000) {
        digits /= 10;
        ++exponent;
    }
    if (digits == 0) return {};
    return {value < 0 ? -digits : digits, exponent};
}

namespace {
int exponentWithThreshold(const DecimalParts& parts, int threshold) {
    const int e = std::abs(parts.digits) >= threshold ? parts.exponent + 1 : parts.exponent;
    return std::clamp(e, MIN_EXPONENT, MAX_EXPONENT);
}
}  // namespace

int prefixExponent(double value, int threshold) { return exponentWithThreshold(decompose(value), threshold); }

std::pair<int, int> prefixExponents(double value, int thresholdA, int thresholdB) {
    const DecimalParts parts = decompose(value);
    return {exponentWithThreshold(parts, thresholdA), exponentWithThreshold(parts, thresholdB)};
}

FormattedValue formatValue(double value, int exponent, std::wstring_view unit) {
    if (exponent < MIN_EXPONENT) return {L"0.000", prefixed(L"f", unit)};
    if (exponent > MAX_EXPONENT) return {L"----", prefixed(L"T", unit)};
    const DisplayRow& row = DISPLAY_ROWS[static_cast<std::size_t>(exponent - MIN_EXPONENT)];
    if (std::isnan(value)) return {L"", prefixed(row.prefix, unit)};
    // An over-range sample is infinite: it does not fit any row, and is no fault.
    if (std::isinf(value)) return {L"----", prefixed(row.prefix, unit)};

    const std::int64_t rounded = roundedAt(std::fabs(value), exponent - 3);
    if (rounded >= 10000) {
        // The line shows the digits the row would need (saturated like the original's int).
        const double wanted = rounded < TOO_MANY ? static_cast<double>(rounded) : std::fabs(value) * row.scale;
        platform::debugPrint(L"format number value out of range (displayDigits %i with exponent %i)\r\n",
                             core::saturatingCast<std::int32_t>(std::floor(wanted + 0.5)), exponent);
        return {L"----", prefixed(row.prefix, unit)};
    }
    auto n = static_cast<std::uint32_t>(rounded);

    // Right to left: `decimals` digits after the point, at least one before it.
    wchar_t text[8];
    wchar_t* p = text + std::size(text);
    for (int d = row.decimals; n != 0 || d >= 0; --d) {
        if (d == 0) *--p = L'.';
        *--p = static_cast<wchar_t>(L'0' + n % 10);
        n /= 10;
    }
    if (value < 0) *--p = L'-';
    return {std::wstring(p, text + std::size(text)), prefixed(row.prefix, unit)};
}

FormattedValue formatAuto(double value, std::wstring_view unit) {
    return formatValue(value, std::isnan(value) ? 0 : decompose(value).exponent, unit);
}

FormattedValue formatAtLeast(double value, std::wstring_view unit, int minimumExponent) {
    const DecimalParts parts = decompose(value);
    const bool own = parts.exponent > minimumExponent && parts.digits != 0;
    return formatValue(value, own ? parts.exponent : minimumExponent, unit);
}

FormattedValue formatTwoDecimals(double value, std::wstring_view unit) { return formatValue(value, 1, unit); }

FormattedValue formatWithoutPrefix(double value) {
    if (std::isnan(value)) return {};
    const int e = decompose(value).exponent;
    if (e < 0) return formatValue(value, 0, L"");
    if (e <= 2) return formatValue(value, e, L"");
    return {L"----", L""};
}

std::wstring formatScientific(double value) {
    if (std::isnan(value)) return L"nan";
    if (std::isinf(value)) return value < 0 ? L"-inf" : L"inf";
    const DecimalParts parts = decompose(value);
    std::wstring text;
    text.reserve(12);
    if (parts.digits < 0) text += L'-';
    const int digits = std::abs(parts.digits);
    text += static_cast<wchar_t>(L'0' + digits / 1000);
    text += L'.';
    text += static_cast<wchar_t>(L'0' + digits / 100 % 10);
    text += static_cast<wchar_t>(L'0' + digits / 10 % 10);
    text += static_cast<wchar_t>(L'0' + digits % 10);
    text += L'e';
    text += parts.exponent < 0 ? L'-' : L'+';
    const int e = std::abs(parts.exponent);
    if (e >= 100) text += static_cast<wchar_t>(L'0' + e / 100);
    text += static_cast<wchar_t>(L'0' + e / 10 % 10);
    text += static_cast<wchar_t>(L'0' + e % 10);
    return text;
}

FormattedValue placeholderReading(std::wstring_view unit) { return {L"-8.888", prefixed(L"W", unit)}; }
FormattedValue placeholderPlainReading() { return {L"-8.888", L""}; }
FormattedValue placeholderDbmReading() { return {L"-88.88", L"dBm"}; }

double siMultiplier(std::wstring_view prefix) {
    for (const SiPrefix& row : SI_PREFIXES)
        if (row.prefix == prefix) return row.multiplier;
    return std::numeric_limits<double>::quiet_NaN();
}

ValueWithUnit parseValueWithUnit(std::wstring_view text) {
    const std::wstring terminated(text);
    wchar_t* end = nullptr;
    double value = ::wcstod_l(terminated.c_str(), &end, cLocale());
    std::wstring rest(end);
    // Foot-candles: the "f" is no femto.
    if (rest == L"fc") return {value, L""};
    const double multiplier = siMultiplier(std::wstring_view(rest).substr(0, 1));
    if (std::isfinite(multiplier)) {
        value *= multiplier;
        if (!rest.empty()) rest.erase(0, 1);
    }
    return {value, rest};
}

}  // namespace NumberFormat
