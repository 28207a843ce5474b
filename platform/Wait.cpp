/*
 * Maps waits on several objects onto one poll() call and provides events built on eventfd. The
 * waitAny() and waitOne() calls end in waitFor(), which asks each handle for its descriptor and
 * direction, polls until the deadline, and calls waitSatisfied() on what it takes. That call is
 * where an auto-reset event clears itself.
 */
#include "platform/Wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/LastError.h"

namespace platform {

namespace {
// The steady clock keeps deadlines right when the system time is changed.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Takes the first signalled handle, or with `all` every one of them.
std::uint32_t waitFor(const std::vector<Handle>& handles, std::uint32_t timeoutMs, bool all, std::uint64_t& signalled) {
    signalled = 0;
    // With all, each handle needs its own bit in the 64-bit result, hence the limit.
    if (handles.empty() || (all && handles.size() > 64)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<pollfd> fds(handles.size());
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (!handles[i]) {
            setLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        fds[i] = pollfd{handles[i]->waitFd(), static_cast<short>(handles[i]->waitsForRoom() ? POLLOUT : POLLIN), 0};
    }
    // The deadline is fixed once, so interrupted or shortened polls do not stretch the total wait.
    // -1 stands for no deadline.
    const std::int64_t deadline = timeoutMs == INFINITE ? -1 : nowMs() + timeoutMs;
    for (;;) {
        int wait = -1;
        if (deadline >= 0) {
            std::int64_t left = deadline - nowMs();
            // poll() takes a signed int, while a time-out may be almost twice as large. A capped
            // poll that runs out finds the deadline still ahead below and goes round again.
            wait = left > 0 ? static_cast<int>(std::min<std::int64_t>(left, 0x7FFFFFFF)) : 0;
        }
        int r = ::poll(fds.data(), fds.size(), wait);
        if (r < 0) {
            if (errno == EINTR) continue;
            setLastErrorFromErrno(errno);
            return WAIT_FAILED;
        }
        if (r == 0) {
            if (deadline >= 0 && nowMs() < deadline) continue;
            return WAIT_TIMEOUT;
        }
        std::uint32_t first = WAIT_TIMEOUT;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents & POLLNVAL) {
                setLastError(ERROR_INVALID_HANDLE);
                signalled = 0;
                return WAIT_FAILED;
            }
            // A socket or tty in error or hung up is signalled: its reader's
            // next read tells what happened.
            if ((fds[i].revents & (POLLIN | POLLOUT | POLLERR | POLLHUP)) && (all || first == WAIT_TIMEOUT)) {
                handles[i]->waitSatisfied();
                signalled |= std::uint64_t{1} << i;
                // Lower indexes win, so the order of the list is a priority. With handles 0 and 2
                // signalled the result is index 0; with all, signalled is 5 and both have been
                // taken.
                if (first == WAIT_TIMEOUT) first = WAIT_OBJECT_0 + static_cast<std::uint32_t>(i);
                if (!all) return first;
            }
        }
        if (first != WAIT_TIMEOUT) return first;
    }
}

}  // namespace

std::uint32_t waitAny(const std::vector<Handle>& handles, std::uint32_t timeoutMs) {
    std::uint64_t signalled = 0;
    return waitFor(handles, timeoutMs, false, signalled);
}

std::uint32_t waitAny(const std::vector<Handle>& handles, std::uint32_t timeoutMs, std::uint64_t& signalled) {
    return waitFor(handles, timeoutMs, true, signalled);
}

std::uint32_t waitOne(Handle handle, std::uint32_t timeoutMs) {
    return waitAny(std::vector<Handle>{handle}, timeoutMs);
}

// The descriptor is non-blocking, so reset() on an event that is not set returns at once instead
// of waiting for a set.
Event::Event(Reset reset, bool initiallySet)
    : m_fd(::eventfd(initiallySet ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC)), m_reset(reset) {
    if (m_fd < 0) setLastErrorFromErrno(errno);
}

Event::~Event() {
    if (m_fd >= 0) ::close(m_fd);
}

void Event::set() {
    // The counter only ever holds 0 or 1 (reset drains it), so a set on a set
    // event changes nothing visible.
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m_fd, &one, sizeof one);
}

void Event::reset() {
    std::uint64_t value;
    // One read takes the whole counter, so several sets before it count as a single signal.
    [[maybe_unused]] auto n = ::read(m_fd, &value, sizeof value);
}

// Looks without taking: an auto-reset event stays set for the next wait.
bool Event::isSet() const {
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

void Event::waitSatisfied() {
    if (m_reset == Reset::Auto) reset();
}

void sleepMs(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace platform
