#pragma once
// Monotonic elapsed time with millisecond resolution, in microseconds, that
// does not wrap. Each user holds its own clock; a clock must be read at least
// once every 49 days to absorb the wrap of the platform counter.

#include <cstdint>

class Clock {
public:
    Clock();
    ~Clock() = default;

    std::uint64_t microseconds();

private:
    std::uint32_t m_lastTick;
    std::uint64_t m_elapsedMs;
};
