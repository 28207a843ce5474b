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
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
    if (m_entries.size() == 1) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(m_fd, &one, sizeof one);
    }
    return true;
}

bool MsgQueue::read(void*& entry) {
    std::lock_guard lock(m_mutex);
    if (m_entries.empty()) {
        setLastError(ERROR_TIMEOUT);
        return false;
    }
    entry = m_entries.front();
    m_entries.pop_front();
    if (m_entries.empty()) {
        std::uint64_t value;
        [[maybe_unused]] auto n = ::read(m_fd, &value, sizeof value);
    }
    return true;
}

std::size_t MsgQueue::count() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

}  // namespace platform
