/*
 * Supplies the millisecond count, from the monotonic clock or from a value set by hand. Both the
 * switch and the value are process-wide atomics, so FakeTick objects hold nothing of their own and
 * share one value.
 */
#include "platform/Tick.h"

#include <atomic>
#include <ctime>

namespace platform {

namespace {
std::atomic<bool> g_fake{false};
std::atomic<std::uint32_t> g_fakeNow{0};

std::uint32_t monotonicMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                       static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // Dropping the high bits makes the count wrap about every 49.7 days.
    return static_cast<std::uint32_t>(ms);
}
}  // namespace

std::uint32_t tickMs() { return g_fake ? g_fakeNow.load() : monotonicMs(); }

FakeTick::FakeTick(std::uint32_t start) {
    // Stored before the switch, so a thread that sees the fake on doesn't read a value left from
    // an earlier one.
    g_fakeNow = start;
    g_fake = true;
}

FakeTick::~FakeTick() { g_fake = false; }

void FakeTick::set(std::uint32_t ms) { g_fakeNow = ms; }

void FakeTick::advance(std::uint32_t ms) { g_fakeNow += ms; }

std::uint32_t FakeTick::now() const { return g_fakeNow; }

}  // namespace platform
