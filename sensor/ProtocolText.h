#pragma once
// Text helpers of the analog-module protocol: white space as the module's
// patterns see it, the runtime library's number conversions (longest valid
// prefix, 0 when none, saturated to the module's 32-bit words) and splitting
// at white space.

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

// The pieces between runs of white space; none for an empty or blank text.
std::vector<std::string_view> tokens(std::string_view text);

}  // namespace protocol
