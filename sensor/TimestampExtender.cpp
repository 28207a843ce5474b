#include "sensor/TimestampExtender.h"

namespace {
constexpr std::int64_t Wrap = 0x1000000;  // the module counter's range
}

std::uint64_t TimestampExtender::extend(std::uint64_t hostTime, std::uint32_t ticks) {
    if (m_firstTicks == 0xFFFFFFFFu) {
        m_base = static_cast<std::int64_t>(hostTime);
        m_firstTicks = ticks;
        m_offset = 0;
        return hostTime;
    }
    const std::int64_t moduleElapsed = static_cast<std::uint32_t>(ticks - m_firstTicks + 0x1000000u) % Wrap;
    const std::int64_t hostElapsed = (static_cast<std::int64_t>(hostTime) - m_base) % Wrap;
    // How far the host's stamp strays from the module's spacing, wrapped
    // into -0x800000 .. 0x7FFFFF.
    const std::int64_t d = ((moduleElapsed - hostElapsed + 0x1800000) % Wrap) - 0x800000;
    m_base = (m_base - d + Wrap) % Wrap;
    m_offset += d;
    return hostTime + static_cast<std::uint64_t>(m_offset);
}
