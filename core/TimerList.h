#pragma once
// A list of started timers sorted by due time (equal due times in start
// order), on the Brain's 64-bit millisecond scale, and the firing rules.

#include <cstdint>
#include <functional>
#include <vector>

struct TimerEntry {
    std::uint64_t id;
    std::uint64_t due;
    std::function<void()> callback;
    std::uint32_t periodMs;  // 0 for a one-shot timer
};

class TimerList {
public:
    void insert(TimerEntry entry);
    // Removes the entry of this id; false when there was none.
    bool remove(std::uint64_t id);
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    std::uint64_t frontDue() const { return m_entries.front().due; }
    const std::vector<TimerEntry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

    // Fires every entry due at `now`, in order. Callbacks may start and stop
    // timers of this list (their own included). A periodic entry is re-armed
    // on its grid, strictly after now, so it fires at most once per pass.
    void fireDue(std::uint64_t now);

private:
    std::vector<TimerEntry> m_entries;
    // The entry whose callback runs now (0: none; ids start at 1), and whether
    // that callback stopped or restarted it.
    std::uint64_t m_firingId = 0;
    bool m_firingTouched = false;
};

// The Brain's timer clock: the wrapping platform counter extended to 64 bits.
class TimerClock {
public:
    std::uint64_t now();

private:
    std::uint32_t m_lastTick = 0;
    std::uint32_t m_tickWraps = 0;
};
