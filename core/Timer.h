#pragma once
// Millisecond timers of the Brain thread. TimerInterface is the service (the
// Brain implements it); a Timer is a handle that owns one timer id and stops
// its timer when it is destroyed. Callbacks run on the Brain thread.

#include <cstdint>
#include <functional>

class TimerInterface {
public:
    virtual ~TimerInterface() = default;
    virtual void startTimer(std::uint64_t id, std::function<void()> callback, std::uint32_t delayMs, bool periodic,
                            bool deferred) = 0;
    virtual void stopTimer(std::uint64_t id) = 0;

    std::uint64_t takeTimerId() { return m_nextTimerId++; }

private:
    std::uint64_t m_nextTimerId = 1;
};

class Timer {
public:
    explicit Timer(TimerInterface& timers) : m_timerInterface(&timers), m_id(timers.takeTimerId()) {}
    ~Timer() { stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void start(std::function<void()> callback, std::uint32_t delayMs, bool periodic, bool deferred = false) {
        m_timerInterface->startTimer(m_id, std::move(callback), delayMs, periodic, deferred);
    }
    void stop() { m_timerInterface->stopTimer(m_id); }
    std::uint64_t id() const { return m_id; }

private:
    TimerInterface* m_timerInterface;
    std::uint64_t m_id;
};
