#pragma once
#include <cstdint>

// Where a PC command came from, so that its answer goes back the same way.
enum CommDirect : std::uint32_t { CommDirectUsb = 1, CommDirectRs232 = 2 };

struct PcRequestOrigin {
    std::uint32_t port = CommDirectUsb;
    std::uint32_t requestId = 0;  // the USB request id; 0 on RS232

    friend bool operator==(const PcRequestOrigin&, const PcRequestOrigin&) = default;
};
