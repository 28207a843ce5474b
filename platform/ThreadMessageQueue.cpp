/*
 * Joins posted messages, the paint flag and timers behind one epoll descriptor. The event
 * descriptor stands for posted messages and painting, the timer descriptor for timers. Methods
 * that change this state do so under m_mutex and then call refresh(), which brings both
 * descriptors into line with it. A wake is only a hint: takeDueTimer decides by tickMs() whether a
 * timer is really due.
 */
#include "platform/ThreadMessageQueue.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/Tick.h"

namespace platform {

namespace {

// Waiters wake at least this often while a timer runs (see the header).
constexpr std::int32_t kMaxTimerSleepMs = 100;

std::atomic<UINT_PTR> g_nextTimerId{1};

// The signed difference stays right when the tick wraps: when 0xFFFFFFF0 and now 0x10 differ by
// 32, so the timer is due. This holds for times less than 2^31 ms (about 24 days) apart.
bool due(std::uint32_t when, std::uint32_t now) { return static_cast<std::int32_t>(now - when) >= 0; }

bool inRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

}  // namespace

ThreadMessageQueue::ThreadMessageQueue() {
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_event = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    for (int fd : {m_event, m_timerFd}) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &e);
    }
}

ThreadMessageQueue::~ThreadMessageQueue() {
    for (int fd : {m_epoll, m_event, m_timerFd})
        if (fd >= 0) ::close(fd);
}

void ThreadMessageQueue::post(const MSG& message) {
    std::lock_guard lock(m_mutex);
    m_posted.push_back(message);
    refresh();
}

bool ThreadMessageQueue::takePosted(MSG& out, HWND window, UINT first, UINT last, bool remove) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if ((window && it->hwnd != window) || !inRange(it->message, first, last)) continue;
        out = *it;
        if (remove) m_posted.erase(it);
        refresh();
        return true;
    }
    // Needed even when nothing matched: an expired timer descriptor stays readable until it is
    // read or re-armed, and refresh() re-arms it.
    refresh();
    return false;
}

std::size_t ThreadMessageQueue::postedCount() const {
    std::lock_guard lock(m_mutex);
    return m_posted.size();
}

UINT_PTR ThreadMessageQueue::setTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure) {
    std::lock_guard lock(m_mutex);
    if (!window && id == 0) id = g_nextTimerId.fetch_add(1);
    if (!window && id == 0) id = g_nextTimerId.fetch_add(1);  // the counter wrapped
    // A period of 0 would leave the timer due again at the very tick it was taken, so the shortest
    // is 1 ms.
    const UINT period = std::max<UINT>(1, elapseMs);
    // Setting a timer whose window and id are already in the map replaces it and starts its period
    // afresh.
    m_timers[{window, id}] = Timer{period, tickMs() + period, procedure};
    refresh();
    return id;
}

bool ThreadMessageQueue::killTimer(HWND window, UINT_PTR id) {
    std::lock_guard lock(m_mutex);
    const bool found = m_timers.erase({window, id}) > 0;
    refresh();
    return found;
}

void ThreadMessageQueue::killTimersOf(HWND window) {
    std::lock_guard lock(m_mutex);
    // With a null window this removes the thread timers, which are stored under that key.
    for (auto it = m_timers.begin(); it != m_timers.end();)
        it = it->first.first == window ? m_timers.erase(it) : std::next(it);
    refresh();
}

bool ThreadMessageQueue::takeDueTimer(MSG& out, HWND window, bool remove) {
    std::lock_guard lock(m_mutex);
    const std::uint32_t now = tickMs();
    auto best = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (window && it->first.first != window) continue;
        if (!due(it->second.due, now)) continue;
        // Compared by signed difference as in due(), so the order survives a wrap; of timers due
        // at the same tick, the first in map order is taken.
        if (best == m_timers.end() || static_cast<std::int32_t>(it->second.due - best->second.due) < 0) best = it;
    }
    if (best == m_timers.end()) {
        refresh();
        return false;
    }
    out = MSG{};
    out.hwnd = best->first.first;
    out.message = WM_TIMER;
    out.wParam = best->first.second;
    out.lParam = reinterpret_cast<LPARAM>(best->second.procedure);
    out.time = now;
    if (remove) {
        Timer& t = best->second;
        // Counting from the due time rather than from now avoids drift: with period 100 and due
        // 1000, a take at 1030 sets 1100. A take at 1250 finds 1100 already past and sets 1350, so
        // missed periods yield one message, not a burst.
        t.due += t.period;
        if (due(t.due, now)) t.due = now + t.period;
    }
    refresh();
    return true;
}

void ThreadMessageQueue::setPaintPending(bool pending) {
    std::lock_guard lock(m_mutex);
    m_paintPending = pending;
    refresh();
}

void ThreadMessageQueue::refresh() {
    const bool input = !m_posted.empty() || m_paintPending;
    // Writing only on a change keeps the event's counter at 0 or 1, so one read empties it; a
    // write for each post would add up, though a single read would still clear it.
    if (input != m_signalled) {
        if (input) {
            const std::uint64_t one = 1;
            [[maybe_unused]] ssize_t n = ::write(m_event, &one, sizeof one);
        } else {
            std::uint64_t value = 0;
            [[maybe_unused]] ssize_t n = ::read(m_event, &value, sizeof value);
        }
        m_signalled = input;
    }
    // Re-arming also clears an expiry nobody read.
    itimerspec timing{};
    // Without timers the all-zero timing disarms the descriptor. Otherwise the nearest due time
    // counts, within 0 to 100 ms: 250 ms ahead waits 100, 40 ms ahead waits 40.
    if (!m_timers.empty()) {
        const std::uint32_t now = tickMs();
        std::int32_t wait = kMaxTimerSleepMs;
        for (const auto& [key, timer] : m_timers)
            wait = std::min(wait, std::max<std::int32_t>(0, static_cast<std::int32_t>(timer.due - now)));
        // A zero value would disarm: a due timer fires after one nanosecond.
        timing.it_value.tv_sec = wait / 1000;
        timing.it_value.tv_nsec = wait > 0 ? static_cast<long>(wait % 1000) * 1000000L : 1;
    }
    ::timerfd_settime(m_timerFd, 0, &timing, nullptr);
}

}  // namespace platform
