#pragma once
// The platform millisecond counter: milliseconds since start, a wrapping
// 32-bit count from the monotonic clock. Tests replace it with a fake that
// they advance by hand.

#include <cstdint>

namespace platform {

std::uint32_t tickMs();

// While a FakeTick lives, tickMs() returns its value (process-wide).
class FakeTick {
public:
    explicit FakeTick(std::uint32_t start = 0);
    ~FakeTick();
    FakeTick(const FakeTick&) = delete;
    FakeTick& operator=(const FakeTick&) = delete;

    void set(std::uint32_t ms);
    void advance(std::uint32_t ms);
    std::uint32_t now() const;
};

}  // namespace platform
