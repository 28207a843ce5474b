#pragma once
// What a full queue or port turns away is said once per burst: a burst
// starts with a drop after a second without any, so that a flood that goes
// on is one line, not one a round.

#include <cstdint>

#include "platform/Tick.h"

class DropBurst {
public:
    // A drop: true when it starts a burst (say so then).
    bool dropped() {
        const std::uint32_t now = platform::tickMs();
        const bool first = !m_any || now - m_last >= quietMs;
        m_any = true;
        m_last = now;
        return first;
    }

private:
    static constexpr std::uint32_t quietMs = 1000;
    bool m_any = false;
    std::uint32_t m_last = 0;
};
