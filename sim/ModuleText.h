#pragma once
// The text of the simulated module's protocol: a received line cut into its
// word and parameters, the numbers in it, and the refusals every answer uses.

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr const char* badParameter = "?BAD PARAMETER";
inline constexpr const char* notSupported = "?NOT SUPPORTED";

struct Command {
    std::string word;  // upper case
    std::vector<std::string> args;
};

std::string upper(std::string_view text);

// A whole decimal integer, or false.
bool integer(const std::string& text, long& value);

// The command word of a received line, upper case: "$WY" and its data give "WY".
std::string commandWord(std::string_view received);

// A line "$WORD arg arg" without its line end; false without the "$".
bool parseCommand(std::string_view received, Command& command);

// printf into a string of at most 127 characters.
template <typename... Values>
std::string formatted(const char* format, Values... values) {
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, format, values...);
    return std::string(buf, n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1) : 0);
}

}  // namespace sim
