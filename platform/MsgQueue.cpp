#include "platform/MsgQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/LastError.h"

namespace platform {

std::atomic<int> MsgQueue::s_failWrites{0};

MsgQueue::MsgQueue() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (m_fd < 0) setLastErrorFromErrno(errno);
}

MsgQueue::~MsgQueue() {
    if (m_fd >= 0) ::close(m_fd);
}

void MsgQueue::failNextWrites(int n) { s_failWrites = n; }

bool MsgQueue::write(void* entry, bool /*alert*/) {
    int pending = s_failWrites.load();
    while (pending > 0) {
        if (s_failWrites.compare_exchange_weak(pending, pending - 1)) {
            setLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
    }
    bool first;
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
        first = m_entries.size() == 1;
    }
    // Signalled once the lock is free: a reader woken on this processor
    // would otherwise run only to wait for the lock, and wake again.
    if (first) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(m_fd, &one, sizeof one);
    }
    return true;
}

bool MsgQueue::read(void*& entry) {
    std::lock_guard lock(m_mutex);
    // An empty queue is unsignalled, also when a writer's signal came after
    // the reader had taken its entry.
    const bool had = !m_entries.empty();
    if (had) {
        entry = m_entries.front();
        m_entries.pop_front();
    }
    if (m_entries.empty()) {
        std::uint64_t value;
        [[maybe_unused]] auto n = ::read(m_fd, &value, sizeof value);
    }
    if (!had) setLastError(ERROR_TIMEOUT);
    return had;
}

std::size_t MsgQueue::count() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

}  // namespace platform
