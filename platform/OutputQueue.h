#pragma once
// Bytes on their way out of a port that never makes its sender wait: whole
// texts are queued up to a bound and written as the other end takes them,
// so that a slow or silent PC neither stalls the thread that sends nor ever
// gets part of an answer.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// What became of a text written to a port: queued whole, dropped whole for
// want of room, gone to no one (no PC there), or the port failed.
enum class PortWrite { queued, noRoom, noPc, failed };

class OutputQueue {
public:
    // Queues all of the text, or none of it when more than `bound` bytes
    // would then wait.
    bool admit(const char* data, std::size_t size, std::size_t bound, std::int64_t nowMs);
    std::size_t waiting() const { return m_bytes.size() - m_sent; }
    bool empty() const { return waiting() == 0; }
    void clear();

    // Writes what the other end takes now through `write` (a non-blocking
    // ::write or ::send of the given bytes). False, errno set, when it failed
    // other than for want of room.
    template <typename Write>
    bool pump(Write&& write, std::int64_t nowMs);

    // How long bytes have waited without the other end taking any.
    std::int64_t stalledMs(std::int64_t nowMs) const { return empty() ? 0 : nowMs - m_progressAt; }

private:
    std::string m_bytes;
    std::size_t m_sent = 0;  // of m_bytes, already written
    std::int64_t m_progressAt = 0;
};

template <typename Write>
bool OutputQueue::pump(Write&& write, std::int64_t nowMs) {
    while (!empty()) {
        const ssize_t n = write(m_bytes.data() + m_sent, waiting());
        if (n > 0) {
            m_sent += static_cast<std::size_t>(n);
            m_progressAt = nowMs;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n == 0) errno = EIO;
        return false;
    }
    if (empty()) {
        clear();
    } else if (m_sent > 65536 && m_sent > m_bytes.size() / 2) {
        m_bytes.erase(0, m_sent);
        m_sent = 0;
    }
    return true;
}

}  // namespace platform
