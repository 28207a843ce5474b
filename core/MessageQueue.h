#pragma once
// One-way, point-to-point queue of owning pointers between two threads. The
// writer hands an object over with write(); the reader takes it back with
// read() after its wait on readHandle() returned. What is still queued when
// the queue goes is deleted.

#include <memory>

#include "core/Failure.h"
#include "platform/Debug.h"
#include "platform/MsgQueue.h"

template <typename T>
class MessageQueue {
public:
    MessageQueue() = default;
    ~MessageQueue() {
        while (read()) {
        }
    }
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Queues the object; the caller's pointer is empty afterwards whether or
    // not the write succeeded (a failed write deletes the object).
    void write(std::unique_ptr<T>& message) { put(message, false); }
    void write(std::unique_ptr<T>&& message) { put(message, false); }
    // The same write with the alert flag: for a command that opens a new session.
    void writeAlert(std::unique_ptr<T>& message) { put(message, true); }
    void writeAlert(std::unique_ptr<T>&& message) { put(message, true); }

    // The next object, or empty when the queue is empty. Never waits.
    std::unique_ptr<T> read() {
        void* entry = nullptr;
        if (!m_queue.read(entry)) {
            const std::uint32_t error = platform::lastError();
            if (error != platform::ERROR_TIMEOUT)
                platform::debugPrint(L"UiModule Read toThreadMsgQ Error: %u\r\n", error);
            return nullptr;
        }
        return std::unique_ptr<T>(static_cast<T*>(entry));
    }

    std::size_t size() const { return m_queue.count(); }

    // Signalled while the queue holds entries.
    platform::Handle readHandle() { return &m_queue; }

private:
    void put(std::unique_ptr<T>& message, bool alert) {
        T* raw = message.release();
        if (!m_queue.write(raw, alert)) {
            platform::debugPrint(L"MessageQueue Write Error: %u\r\n", platform::lastError());
            delete raw;
        }
    }

    platform::MsgQueue m_queue;
};
