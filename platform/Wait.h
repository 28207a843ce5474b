#pragma once
// Waitable objects and the wait for any of several of them. A waitable is a
// file descriptor that poll() reports readable while the object is signalled.

#include <cstdint>
#include <vector>

namespace platform {

constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;
constexpr std::uint32_t WAIT_OBJECT_0 = 0;
constexpr std::uint32_t WAIT_TIMEOUT = 258;
constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFFu;

class Waitable {
public:
    virtual ~Waitable() = default;
    virtual int waitFd() const = 0;
    // A waitable for room to write is signalled while its descriptor takes
    // bytes; every other one while it has something to read.
    virtual bool waitsForRoom() const { return false; }
    // Called when a wait returned this object's index: an auto-reset event
    // resets itself here. Queues stay signalled while they hold entries.
    virtual void waitSatisfied() {}
};

using Handle = Waitable*;

// Waits until one of the handles is signalled or the time-out passes.
// Returns WAIT_OBJECT_0 + index of the first signalled handle, WAIT_TIMEOUT,
// or WAIT_FAILED (last error set) for an empty list or a failed poll.
std::uint32_t waitAny(const std::vector<Handle>& handles, std::uint32_t timeoutMs);
std::uint32_t waitOne(Handle handle, std::uint32_t timeoutMs);
// The same wait, and then every handle found signalled (at most 64) as a bit
// in `signalled`, each taken as waitAny takes the one it returns: a thread
// that serves them all in one round lets none of them starve the others.
std::uint32_t waitAny(const std::vector<Handle>& handles, std::uint32_t timeoutMs, std::uint64_t& signalled);

// An event on an eventfd: manual-reset events stay set until reset,
// auto-reset events reset when a wait takes them.
class Event : public Waitable {
public:
    enum class Reset { Manual, Auto };
    explicit Event(Reset reset = Reset::Auto, bool initiallySet = false);
    ~Event() override;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    bool isSet() const;

    int waitFd() const override { return m_fd; }
    void waitSatisfied() override;

private:
    int m_fd;
    Reset m_reset;
};

void sleepMs(std::uint32_t ms);

}  // namespace platform
