#include "brain/MainLoop.h"

#include "core/Failure.h"
#include "platform/Thread.h"

MainLoop::MainLoop(MessageSource am, MessageSource ui, MessageSource pc, TimerLists& timers)
    : m_am(std::move(am)), m_ui(std::move(ui)), m_pc(std::move(pc)), m_timers(timers) {
    // The device's loop has no exit; a Linux process must be stoppable, so the
    // shutdown event is watched after the three queues.
    m_eventHandles = {m_am.handle, m_ui.handle, m_pc.handle, &platform::shutdownEvent()};
}

bool MainLoop::round() {
    // Asked first: queues that never run dry would hide the event behind them.
    if (platform::shutdownRequested()) return false;
    const std::uint32_t result = core::verifyWaitResult(
        platform::waitAny(m_eventHandles, m_timers.timeToWaitForNextTimer()),
        "WaitForMultipleObjects(m_eventHandles.size(), &m_eventHandles[0], FALSE, timeToWaitForNextTimer())",
        __FILE__, __LINE__);
    if (result < 3) {
        m_am.processMessage();
        m_pc.processMessage();
        m_ui.processMessage();
        m_timers.fireDueDeferredTimers();
    } else if (result == 3) {
        return false;
    } else if (result == platform::WAIT_TIMEOUT) {
        m_timers.fireDueTimers();
    }
    return true;
}
