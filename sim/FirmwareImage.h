#pragma once
// Firmware images of the simulated module. The boot loader writes an image
// into the module's application flash (0x36000 bytes from address 0xA000);
// at restart the module starts the application only when the flash holds a
// whole image: one that carries its marker, "AMAIMG V=<3 digits> D=<8 hex
// digits>", anywhere in it, and whose digest over the whole flash (the
// digest's own digits read as '0') matches. A block written at the wrong
// address or left out breaks the digest.

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

constexpr std::uint32_t flashBase = 0xA000;
constexpr std::uint32_t flashSize = 0x36000;
constexpr std::uint32_t flashBlockSize = 512;

// A whole image of this version (100 to 999): seeded bytes, with the blocks
// listed left at 0xFF (empty blocks, which the instrument does not send).
std::vector<std::uint8_t> makeFirmwareImage(int version, std::uint32_t seed = 1,
                                            const std::vector<std::uint32_t>& emptyBlocks = {});

// The version of the image the flash holds, when it holds a whole one.
std::optional<int> firmwareVersionIn(const std::vector<std::uint8_t>& flash);

}  // namespace sim
