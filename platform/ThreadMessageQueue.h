#pragma once
// The window-message queue of one thread: posted and input messages in
// order, paint requests and timers. It is a Waitable (an epoll descriptor
// over an event and a timer descriptor): readable while a message waits, a
// paint is pending, or a timer is due. Timers count platform::tickMs(); the
// timer descriptor only wakes waiters (at least every 100 ms while a timer
// runs), so a fake tick that jumps ahead is noticed soon.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "platform/GdiTypes.h"
#include "platform/Wait.h"

namespace platform {

class ThreadMessageQueue : public Waitable {
public:
    ThreadMessageQueue();
    ~ThreadMessageQueue() override;
    ThreadMessageQueue(const ThreadMessageQueue&) = delete;
    ThreadMessageQueue& operator=(const ThreadMessageQueue&) = delete;

    int waitFd() const override { return m_epoll; }

    void post(const MSG& message);
    // The first posted message for the window (null: any) in [first, last]
    // (0, 0: any); removed when remove is set.
    bool takePosted(MSG& out, HWND window, UINT first, UINT last, bool remove);
    std::size_t postedCount() const;

    // A thread timer (null window) with id 0 gets a fresh id. Returns the id.
    UINT_PTR setTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure);
    bool killTimer(HWND window, UINT_PTR id);
    void killTimersOf(HWND window);
    // The due timer that fell due first, as a WM_TIMER message; with remove
    // its next time is one period after this one (never in the past).
    bool takeDueTimer(MSG& out, HWND window, bool remove);

    // Set by the window manager when a window of this thread needs painting.
    void setPaintPending(bool pending);

private:
    struct Timer {
        UINT period;
        std::uint32_t due;
        TIMERPROC procedure;
    };
    void refresh();  // under m_mutex: signal state and timer descriptor

    mutable std::mutex m_mutex;
    std::deque<MSG> m_posted;
    std::map<std::pair<HWND, UINT_PTR>, Timer> m_timers;
    bool m_paintPending = false;
    bool m_signalled = false;
    int m_epoll = -1;
    int m_event = -1;
    int m_timerFd = -1;
};

}  // namespace platform
