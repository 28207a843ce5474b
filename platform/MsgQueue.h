#pragma once
// The point-to-point message queue under MessageQueue: an unbounded FIFO of
// pointer-sized entries whose read handle is signalled while entries are
// queued. One thread writes, one reads; the queue carries no ownership.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/Wait.h"

namespace platform {

class MsgQueue : public Waitable {
public:
    MsgQueue();
    ~MsgQueue() override;
    MsgQueue(const MsgQueue&) = delete;
    MsgQueue& operator=(const MsgQueue&) = delete;

    // False (last error set) when the entry could not be queued. The alert
    // flag marks an urgent entry; it is queued in order like any other.
    bool write(void* entry, bool alert = false);
    // False with last error ERROR_TIMEOUT when the queue is empty.
    bool read(void*& entry);
    std::size_t count() const;

    int waitFd() const override { return m_fd; }

    // Test hook: the next n writes on any queue fail with ERROR_NOT_ENOUGH_MEMORY.
    static void failNextWrites(int n);

private:
    mutable std::mutex m_mutex;
    std::deque<void*> m_entries;
    int m_fd;
    static std::atomic<int> s_failWrites;
};

}  // namespace platform
