#pragma once
// One sample of the math chain: the first fields of every reading the
// sensor link delivers.

#include <cstdint>
#include <limits>

struct Sample {
    std::uint64_t time = 0;  // microseconds
    double rawValue = std::numeric_limits<double>::quiet_NaN();
    double value = std::numeric_limits<double>::quiet_NaN();
    std::uint32_t status = 0;
    double frequency = std::numeric_limits<double>::quiet_NaN();  // Hz, NaN when unknown
};

// Reading status codes.
namespace ReadingStatus {
constexpr std::uint32_t Valid = 0;
constexpr std::uint32_t OverRange = 1;  // set by the core when a valid reading exceeds its range
constexpr std::uint32_t Over = 2;
constexpr std::uint32_t OverLower = 3;  // "over"
constexpr std::uint32_t Saturated = 4;
constexpr std::uint32_t Reset = 6;
constexpr std::uint32_t Waiting = 7;
constexpr std::uint32_t Summing = 8;
constexpr std::uint32_t Timeout = 9;
constexpr std::uint32_t PeakOver = 10;
constexpr std::uint32_t EnergyOver = 11;

// Out of range: counted as overrange by the statistics.
constexpr bool isOverrange(std::uint32_t status) {
    return (status >= OverRange && status <= Saturated) || status == PeakOver || status == EnergyOver;
}
}  // namespace ReadingStatus
