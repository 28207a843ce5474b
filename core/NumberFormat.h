#pragma once
// The formatters every measured value passes through on its way to the
// screen, the log and the PC: four significant digits with an SI prefix
// picked from the value's decade, fixed forms, and the widest texts a
// reading can take. One parser goes the other way (range names such as
// "30mW"). All functions are free of state and safe on any thread; they
// never depend on the C locale.
//
// A value that is not a number formats as an empty digits text; an infinite
// one (an over-range sample) as "----".

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// Digits and prefix-and-unit, drawn apart on screens, joined in logs.
struct FormattedValue {
    std::wstring digits;
    std::wstring unit;

    std::wstring toString() const { return digits + unit; }
    bool operator==(const FormattedValue&) const = default;
};

namespace NumberFormat {

// The value rounded to four significant digits: about digits * 10^(exponent - 3),
// digits 1000..9999 with the value's sign, or 0 (exponent 0).
struct DecimalParts {
    std::int32_t digits = 0;
    std::int32_t exponent = 0;
    bool operator==(const DecimalParts&) const = default;
};

struct SiPrefix {
    std::wstring_view prefix;
    int exponent;
    double multiplier;  // 10^exponent
};

struct ValueWithUnit {
    double value = 0;
    std::wstring unit;
};

// The prefixes the parser knows, largest first; "k"/"K" and "u"/"µ" both read.
std::span<const SiPrefix> siPrefixes();

// Finite values only; anything else gives {0, 0}.
DecimalParts decompose(double value);

// The display exponent: one decade up when the four digits reach the
// threshold, clamped to -15..14.
int prefixExponent(double value, int threshold);
std::pair<int, int> prefixExponents(double value, int thresholdA, int thresholdB);

// The value in the display row of exponent e (-15..14): always four
// significant digits' worth of decimals, "0.000" with "f" below the table,
// "----" with "T" above it, "----" (and a debug line) when the value does not
// fit the row.
FormattedValue formatValue(double value, int exponent, std::wstring_view unit);
FormattedValue formatAuto(double value, std::wstring_view unit);
FormattedValue formatAtLeast(double value, std::wstring_view unit, int minimumExponent);
FormattedValue formatTwoDecimals(double value, std::wstring_view unit);
FormattedValue formatWithoutPrefix(double value);
// d.ddde+XX; a value that is not finite gives "nan", "inf" or "-inf".
std::wstring formatScientific(double value);

// The widest texts a reading can take, for sizing fields.
FormattedValue placeholderReading(std::wstring_view unit);
FormattedValue placeholderPlainReading();
FormattedValue placeholderDbmReading();

// "30mW" -> {0.03, "W"}; a text without a number gives {0, the whole text}.
ValueWithUnit parseValueWithUnit(std::wstring_view text);
// The multiplier of a one-character prefix (or the empty one); NaN when unknown.
double siMultiplier(std::wstring_view prefix);

}  // namespace NumberFormat
