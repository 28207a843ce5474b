/*
 * Keeps each timer id in at most one of two due-time lists, which share one clock so that
 * starting, waiting and firing use the same scale.
 */
#include "core/TimerLists.h"

void TimerLists::start(std::uint64_t id, std::function<void()> callback, std::uint32_t delayMs, bool periodic,
                       bool deferred) {
    // An insert does not look for duplicates, so a restart must first clear the id from both
    // lists.
    stop(id);
    TimerEntry entry{id, m_clock.now() + delayMs, std::move(callback), periodic ? delayMs : 0u};
    (deferred ? m_deferredTimers : m_timers).insert(std::move(entry));
}

void TimerLists::stop(std::uint64_t id) {
    m_timers.remove(id);
    m_deferredTimers.remove(id);
}

std::uint32_t TimerLists::timeToWaitForNextTimer() {
    if (m_timers.empty()) return 0xFFFFFFFFu;
    const auto d = static_cast<std::int64_t>(m_timers.frontDue() - m_clock.now());
    if (d < 0) return 0;
    // 0xFFFFFFFF itself would mean waiting for ever.
    if (d >= 0xFFFFFFFF) return 0xFFFFFFFEu;
    return static_cast<std::uint32_t>(d);
}

void TimerLists::fireDueTimers() { m_timers.fireDue(m_clock.now()); }

void TimerLists::fireDueDeferredTimers() { m_deferredTimers.fireDue(m_clock.now()); }
