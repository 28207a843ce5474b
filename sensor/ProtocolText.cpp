/*
 * Converts protocol text to numbers and splits it into words, for input that need not be
 * terminated. toInt and toUnsignedHex share one scan that yields an unsigned magnitude and a sign
 * flag, and each then applies its own 32-bit limits. toReal hands a terminated copy to strtod
 * instead. tokens returns views into the caller's text, which must outlive them.
 */
#include "sensor/ProtocolText.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace protocol {

namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 exceeds both bases used here, so a character that is no digit ends the scan.
    return 99;
}

// The strtol/strtoul scan: leading white space, a sign, for base 16 an
// optional "0x", then digits. Returns the magnitude, saturated at `limit`.
std::uint64_t scan(std::string_view text, int base, std::uint64_t limit, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The prefix counts only when a hex digit follows it: "0x1F" skips two characters, while "0xZ"
    // reads the 0 and stops at the x.
    if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        digitValue(text[i + 2]) < 16)
        i += 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i]);
        if (d >= base) break;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > limit) value = limit + 1;  // keeps counting without overflow
    }
    return value;
}

}  // namespace

std::int32_t toInt(std::string_view text) {
    bool negative = false;
    const std::uint64_t magnitude = scan(text, 10, std::uint64_t{1} << 32, negative);
    // The negation runs in 64 bits because 2147483648 has no positive 32-bit form. "-2147483649"
    // exceeds the limit and gives the minimum.
    if (negative) return magnitude > 0x80000000u ? std::numeric_limits<std::int32_t>::min()
                                                 : static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    return magnitude > 0x7FFFFFFFu ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(magnitude);
}

std::uint32_t toUnsignedHex(std::string_view text) {
    bool negative = false;
    const std::uint64_t magnitude = scan(text, 16, std::uint64_t{1} << 32, negative);
    if (magnitude > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    const auto value = static_cast<std::uint32_t>(magnitude);
    // The sign wraps modulo 2^32, as strtoul does: "-1" gives 0xFFFFFFFF.
    return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

double toReal(std::string_view text) {
    // strtod needs a terminated text; module numbers are short.
    char local[64];
    std::string heap;
    const char* start;
    if (text.size() < sizeof local) {
        text.copy(local, text.size());
        local[text.size()] = '\0';
        start = local;
    } else {
        heap.assign(text);
        start = heap.c_str();
    }
    return std::strtod(start, nullptr);
}

std::vector<std::string_view> tokens(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

}  // namespace protocol
