#include "core/Clock.h"

#include <mutex>

#include "platform/Tick.h"

namespace {

// The process-wide clock state every new clock starts from. Its first update
// makes the elapsed time equal to the platform counter.
struct SharedClock {
    std::mutex lock;
    std::uint32_t lastTick = 0;
    std::uint64_t elapsedMs = 0;
};

SharedClock& shared() {
    static SharedClock s;
    return s;
}

}  // namespace

Clock::Clock() {
    SharedClock& s = shared();
    std::lock_guard guard(s.lock);
    const std::uint32_t now = platform::tickMs();
    s.elapsedMs += static_cast<std::uint32_t>(now - s.lastTick);
    s.lastTick = now;
    m_lastTick = s.lastTick;
    m_elapsedMs = s.elapsedMs;
}

std::uint64_t Clock::microseconds() {
    const std::uint32_t now = platform::tickMs();
    m_elapsedMs += static_cast<std::uint32_t>(now - m_lastTick);
    m_lastTick = now;
    return m_elapsedMs * 1000;
}
