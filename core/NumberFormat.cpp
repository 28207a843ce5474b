#include "core/NumberFormat.h"

#include <locale.h>
#include <stdlib.h>
#include <wchar.h>

#include <algorithm>
#include <array>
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

DecimalParts decompose(double value) {
    if (!std::isfinite(value)) return {};
    char buffer[20];
    int point = 0;
    int negative = 0;
    // The reentrant form: the formatters run on several threads at once.
    if (::ecvt_r(value, 4, &point, &negative, buffer, sizeof buffer) != 0) return {};
    std::int32_t digits = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = buffer[i];
        digits = digits * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    if (digits == 0) return {};
    return {negative ? -digits : digits, point - 1};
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

    const double scaled = std::floor(std::fabs(value) * row.scale + 0.5);
    if (scaled >= 10000) {
        platform::debugPrint(L"format number value out of range (displayDigits %i with exponent %i)\r\n",
                             core::saturatingCast<std::int32_t>(scaled), exponent);
        return {L"----", prefixed(row.prefix, unit)};
    }
    auto n = static_cast<std::uint32_t>(scaled);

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
