#pragma once
// Small files of the host that the program keeps for itself (the simulated
// module's state): read whole, and only when they are regular files of a
// sane size, so that a folder, a FIFO or a huge file in their place is
// refused with a reason instead of blocking or swallowing memory.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

struct HostFileRead {
    std::optional<std::string> bytes;  // empty when refused or absent
    bool missing = false;              // no such file: nothing to say
    std::string why;                   // the reason it was refused
};

HostFileRead readSmallRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace platform
