#pragma once
#include <cstdint>

namespace platform {
// Physical memory available to programs now, in bytes.
std::uint64_t availablePhysicalMemory();
}  // namespace platform
