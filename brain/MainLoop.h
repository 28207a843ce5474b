#pragma once
// One wake of the Brain's main loop. It waits on the three outbound queues
// (analog module, UI, PC, in that order) with the time to the next timer;
// when a queue is signalled each manager handles at most one message, the
// analog module first, then the PC, then the UI, and the deferred timers
// fire; on the time-out the main timers fire. While messages keep arriving,
// due timers wait. The process's shutdown event ends the loop.

#include <functional>
#include <vector>

#include "core/TimerLists.h"
#include "platform/Wait.h"

struct MessageSource {
    platform::Handle handle;
    std::function<void()> processMessage;  // handles at most one message
};

class MainLoop {
public:
    MainLoop(MessageSource am, MessageSource ui, MessageSource pc, TimerLists& timers);

    // One wait and what follows it; false once the process is ending.
    bool round();

    const std::vector<platform::Handle>& eventHandles() const { return m_eventHandles; }

private:
    MessageSource m_am, m_ui, m_pc;
    TimerLists& m_timers;
    std::vector<platform::Handle> m_eventHandles;
};
