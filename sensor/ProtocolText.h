#pragma once
// Text helpers of the analog-module protocol: white space as the module's
// patterns see it, the runtime library's number conversions (longest valid
// prefix, 0 when none, saturated to the module's 32-bit words), splitting at
// white space, and the debug form of protocol text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

// Space, tab, line feed, vertical tab, form feed, carriage return.
inline bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// strtol in base 10, saturated to 32 bits.
std::int32_t toInt(std::string_view text);
// strtoul in base 16 (an optional "0x" and sign included), saturated to 32 bits.
std::uint32_t toUnsignedHex(std::string_view text);
// strtod; 0 when no number starts the text.
double toReal(std::string_view text);
// A double from outside as a 32-bit integer: truncated toward zero and
// saturated; NaN gives the fallback.
std::int32_t saturatingInt32(double value, std::int32_t fallback);

// The pieces between runs of white space; none for an empty or blank text.
std::vector<std::string_view> tokens(std::string_view text);

// 8-bit protocol text (Windows-1252) as wide text.
std::wstring toWide(std::string_view text);

// The text up to its first control byte other than CR and LF, with "[bin]"
// appended when it was cut: binary command data never reaches a debug line.
std::string printable(std::string_view text);

}  // namespace protocol
