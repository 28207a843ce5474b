#include "core/TimerList.h"

#include <algorithm>

#include "platform/Tick.h"

void TimerList::insert(TimerEntry entry) {
    if (entry.id == m_firingId) m_firingTouched = true;
    auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry.due,
                               [](std::uint64_t due, const TimerEntry& e) { return due < e.due; });
    m_entries.insert(at, std::move(entry));
}

bool TimerList::remove(std::uint64_t id) {
    if (id == m_firingId) m_firingTouched = true;
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const TimerEntry& e) { return e.id == id; });
    if (it == m_entries.end()) return false;
    m_entries.erase(it);
    return true;
}

void TimerList::fireDue(std::uint64_t now) {
    while (!m_entries.empty() && m_entries.front().due <= now) {
        // The entry stays in the list while its callback runs, so that the
        // callback can stop or restart it by id; a copy of the callback runs
        // in case the entry moves.
        const std::uint64_t id = m_entries.front().id;
        std::function<void()> callback = m_entries.front().callback;
        const std::uint64_t savedFiring = m_firingId;
        const bool savedTouched = m_firingTouched;
        m_firingId = id;
        m_firingTouched = false;
        callback();
        const bool touched = m_firingTouched;
        m_firingId = savedFiring;
        m_firingTouched = savedTouched;
        if (touched) continue;  // stopped or started again by its callback

        auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const TimerEntry& e) { return e.id == id; });
        if (it == m_entries.end()) continue;
        TimerEntry entry = std::move(*it);
        m_entries.erase(it);
            if (entry.periodMs != 0) {
            const auto late = static_cast<std::int64_t>(now - entry.due);
            entry.due += static_cast<std::uint64_t>(late / entry.periodMs + 1) * entry.periodMs;
            insert(std::move(entry));
        }
    }
}

std::uint64_t TimerClock::now() {
    const std::uint32_t t = platform::tickMs();
    if (t < m_lastTick) ++m_tickWraps;
    m_lastTick = t;
    return (static_cast<std::uint64_t>(m_tickWraps) << 32) + t;
}
