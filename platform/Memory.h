#pragma once
#include <cstdint>

namespace platform {
// Physical memory available to programs now, in bytes.
std::uint64_t availablePhysicalMemory();
// The memory this process holds in RAM now (its resident set), in bytes; 0
// when it cannot be read.
std::uint64_t residentMemory();
}  // namespace platform
