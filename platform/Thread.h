#pragma once
// Threads of the instrument. A Thread owns one OS thread and joins it when it
// is destroyed. A thread that halted (its guard parks it after a failed
// check) is released by its owner's join, or by the end of the process, so
// that owners can always be torn down.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/Wait.h"

namespace platform {

std::uint32_t currentThreadId();
// Names the calling thread for the OS (at most 15 characters reach it).
void setCurrentThreadName(const std::wstring& name);
// Priority on the device's scale of 256 levels (0 highest). Threads here run
// at the host's normal priority; the level is only recorded.
void setCurrentThreadPriority(int level);
int currentThreadPriority();

// True once the calling thread's owner asked it to end, or the process is
// ending: parked and banner loops check it.
bool currentThreadReleased();

class Thread {
public:
    Thread() = default;
    explicit Thread(std::function<void()> body) { start(std::move(body)); }
    ~Thread();
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // `announce`, when given, runs on the new thread before start returns
    // (threads print their start line there, so start lines come in start order).
    void start(std::function<void()> body, std::function<void()> announce = nullptr);
    // Releases a parked thread, then waits for it to end.
    void join();
    // Lets the thread run on unowned: for a thread stuck where no one can
    // wait for it (a write to a failing drive). Its body must own what it uses.
    void detach();
    bool joinable() const { return m_thread.joinable(); }
    // The OS thread id (as in /proc/self/task); 0 before start.
    std::uint32_t id() const { return m_id ? m_id->load() : 0; }

private:
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_released;
    std::shared_ptr<std::atomic<std::uint32_t>> m_id;
};

// Process end: SIGINT and SIGTERM set the shutdown event; the main loop waits on it.
void installShutdownSignals();
void requestShutdown();
bool shutdownRequested();
Event& shutdownEvent();

}  // namespace platform
