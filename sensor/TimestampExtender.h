#pragma once
// Turns the module's 24-bit microsecond counter (it wraps every ~16.8 s)
// into a 64-bit time on the host's scale: the host clock anchors the start
// and resolves the wrap, the module's counter gives the spacing between
// readings.

#include <cstdint>

class TimestampExtender {
public:
    TimestampExtender() = default;

    std::uint64_t extend(std::uint64_t hostTime, std::uint32_t ticks);

private:
    std::int64_t m_base = 0;
    std::uint32_t m_firstTicks = 0xFFFFFFFFu;
    std::int64_t m_offset = 0;
};
