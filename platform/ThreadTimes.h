#pragma once
// Processor time used by each thread of this process, read from /proc.

#include <cstdint>
#include <vector>

namespace platform {

struct ThreadTimes {
    std::uint32_t threadId;
    std::uint64_t kernelMs;
    std::uint64_t userMs;
};

// One entry per thread alive now, in no particular order. A thread that ends
// while it is being read is left out.
std::vector<ThreadTimes> threadTimesSnapshot();

}  // namespace platform
