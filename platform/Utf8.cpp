/*
 * Converts between wide text and UTF-8 one code point at a time, without ever failing. Input that
 * is no valid code point or sequence turns into a replacement character, and the conversion goes
 * on behind it.
 */
#include "platform/Utf8.h"

#include <cstdint>

namespace platform {

std::string toUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
        // Where wchar_t is signed, a negative element becomes a huge unsigned value here and is
        // replaced too.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC gives E2 82 AC: the top 4 bits go into the lead byte, then 6 bits into each
            // of the two bytes that follow.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring fromUtf8(std::string_view bytes, wchar_t replacement) {
    std::wstring out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        int len = 0;
        std::uint32_t c = 0, min = 0;
        if ((b & 0xE0) == 0xC0) { len = 2; c = b & 0x1F; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { len = 3; c = b & 0x0F; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { len = 4; c = b & 0x07; min = 0x10000; }
        // A stray continuation byte (80 to BF) or a byte from F8 up starts no sequence and is
        // replaced alone.
        if (len == 0) {
            out += replacement;
            ++i;
            continue;
        }
        int k = 1;
        // Stops at the first byte that is no continuation, so that a good character behind a
        // broken sequence survives: E2 82 41 becomes one replacement and then "A".
        while (k < len && i + k < n && (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80) {
            c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            ++k;
        }
        // min catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must at
        // least reach.
        if (k < len || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += replacement;
            i += k;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += len;
    }
    return out;
}

}  // namespace platform
