/*
 * Takes memory figures from Linux's /proc files, which give them in kB, and returns them as bytes.
 */
#include "platform/Memory.h"

#include <sys/sysinfo.h>

#include <fstream>
#include <string>

namespace platform {

std::uint64_t availablePhysicalMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (meminfo >> key >> value >> unit) {
        if (key == "MemAvailable:") return value * 1024;
    }
    // Reached when the scan found no MemAvailable entry. sysinfo counts free RAM in units of
    // mem_unit bytes, hence the product.
    struct sysinfo info{};
    if (::sysinfo(&info) == 0) return static_cast<std::uint64_t>(info.freeram) * info.mem_unit;
    return 0;
}

std::uint64_t residentMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

}  // namespace platform
