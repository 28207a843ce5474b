#pragma once
// The Brain's timer service: the main list, fired when the main loop's wait
// times out, and the deferred list, fired after every round of messages.

#include <cstdint>
#include <functional>

#include "core/TimerList.h"

class TimerLists {
public:
    void start(std::uint64_t id, std::function<void()> callback, std::uint32_t delayMs, bool periodic, bool deferred);
    void stop(std::uint64_t id);

    // Milliseconds until the first entry of the main list is due: 0 when
    // overdue, 0xFFFFFFFF (wait for ever) when the list is empty, else at
    // most 0xFFFFFFFE.
    std::uint32_t timeToWaitForNextTimer();
    void fireDueTimers();
    void fireDueDeferredTimers();

    const TimerList& mainList() const { return m_timers; }
    const TimerList& deferredList() const { return m_deferredTimers; }

private:
    TimerList m_timers;
    TimerList m_deferredTimers;
    TimerClock m_clock;
};
