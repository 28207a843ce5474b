#include "platform/OutputQueue.h"

namespace platform {

bool OutputQueue::admit(const char* data, std::size_t size, std::size_t bound, std::int64_t nowMs) {
    if (waiting() + size > bound) return false;
    if (empty()) m_progressAt = nowMs;
    m_bytes.append(data, size);
    return true;
}

void OutputQueue::clear() {
    m_bytes.clear();
    m_sent = 0;
    // What a queue held at its worst need not stay held once it is empty.
    if (m_bytes.capacity() > 65536) m_bytes.shrink_to_fit();
}

}  // namespace platform
