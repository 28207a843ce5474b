/*
 * Converts text one character or byte sequence at a time, putting "?" in place of what does not
 * fit instead of failing. The narrow conversions share one table for bytes 0x80 to 0x9F, searched
 * in one direction and indexed in the other. Encoding to UTF-8 repairs the wide text first and
 * leaves the encoding to the platform, while decoding is done here in full.
 */
#include "core/StringUtil.h"

#include <array>
#include <cstdint>

#include "platform/Utf8.h"

namespace StringUtil {

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves
// undefined map to the C1 controls of the same value, so that every byte
// survives a round trip.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// ASCII and 0xA0 to 0xFF have the same number on both sides. The rest is searched for in the
// table: 0x20AC stands at index 0 and becomes byte 0x80.
char narrowOf(std::uint32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

bool isHighSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isCodePoint(std::uint32_t c) { return c < 0x110000 && !(c >= 0xD800 && c <= 0xDFFF); }

}  // namespace

std::string toNarrow(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) out += narrowOf(static_cast<std::uint32_t>(c));
    return out;
}

std::wstring toWide(std::string_view narrow) {
    std::wstring out;
    out.reserve(narrow.size());
    for (char ch : narrow) {
        // A plain char may be signed, and a byte from 0x80 up would then be negative and miss the
        // range test.
        const auto b = static_cast<unsigned char>(ch);
        out += static_cast<wchar_t>(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : b);
    }
    return out;
}

std::string toUtf8(std::wstring_view wide) {
    bool clean = true;
    for (wchar_t c : wide) clean = clean && isCodePoint(static_cast<std::uint32_t>(c));
    // Text without surrogates or oversized values needs no repaired copy.
    if (clean) return platform::toUtf8(wide);

    std::wstring fixed;
    fixed.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(wide[i]);
        if (isHighSurrogate(c) && i + 1 < wide.size() && isLowSurrogate(static_cast<std::uint32_t>(wide[i + 1]))) {
            // The increment uses up the low half as well. For example, 0xD83D and 0xDE00 give
            // 0x10000 + 0xF400 + 0x200 = 0x1F600.
            const auto low = static_cast<std::uint32_t>(wide[++i]);
            fixed += static_cast<wchar_t>(0x10000 + (c - 0xD800) * 0x400 + (low - 0xDC00));
        } else {
            fixed += isCodePoint(c) ? static_cast<wchar_t>(c) : L'?';
        }
    }
    return platform::toUtf8(fixed);
}

std::wstring fromUtf8(std::string_view narrow) {
    std::wstring out;
    out.reserve(narrow.size());
    std::size_t i = 0;
    const std::size_t n = narrow.size();
    while (i < n) {
        const auto lead = static_cast<unsigned char>(narrow[i++]);
        if (lead < 0x80) {
            out += static_cast<wchar_t>(lead);
            continue;
        }
        int more;
        // c collects the value, and min is the smallest value that needs this many bytes. The
        // bytes E0 80 AF give 0x2F, which is below 0x800, so this overlong form becomes "?".
        std::uint32_t c, min, max;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1; c = lead & 0x1F; min = 0x80; max = 0x7FF;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2; c = lead & 0x0F; min = 0x800; max = 0xFFFF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3; c = lead & 0x07; min = 0x10000; max = 0x10FFFF;
        } else {
            out += L'?';
            continue;
        }
        bool ok = true;
        for (; more > 0; --more) {
            if (i == n) {
                ok = false;
                break;
            }
            const auto b = static_cast<unsigned char>(narrow[i++]);
            // The byte is already used up here: C3 41 gives one "?" and no "A".
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            c = (c << 6) | (b & 0x3F);
        }
        out += ok && c >= min && c <= max && isCodePoint(c) ? static_cast<wchar_t>(c) : L'?';
    }
    return out;
}

std::string printable(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // A tab is outside these ranges too, so it cuts the text.
        if (!((b >= 32 && b <= 126) || b == '\r' || b == '\n')) break;
        ++i;
    }
    if (i == text.size()) return std::string(text);
    return std::string(text.substr(0, i)) + "[bin]";
}

}  // namespace StringUtil
