/*
 * Builds firmware images and recognises whole ones. makeFirmwareImage() fills the flash size with
 * seeded bytes, writes a marker with eight zeros for the digest, then puts the digest in their
 * place. firmwareVersionIn() finds the marker, computes the digest again and gives the version
 * only when the two agree. Both sides use digest(), so a change to it makes images built earlier
 * unrecognisable.
 */
#include "sim/FirmwareImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace sim {

namespace {

constexpr std::string_view markerStart = "AMAIMG V=";
// "AMAIMG V=123 D=" and 8 hex digits.
constexpr std::size_t markerLength = markerStart.size() + 3 + 3 + 8;
// The marker is 9 + 3 + 3 + 8 = 23 characters long, so its digest starts at 15.
constexpr std::size_t digestOffset = markerLength - 8;

// FNV-1a over the flash, the digest's digits taken as '0': it depends on
// where every byte is.
std::uint32_t digest(const std::vector<std::uint8_t>& flash, std::size_t marker) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < flash.size(); ++i) {
        const bool digit = i >= marker + digestOffset && i < marker + markerLength;
        h = (h ^ (digit ? std::uint8_t('0') : flash[i])) * 16777619u;
    }
    return h;
}

}  // namespace

std::vector<std::uint8_t> makeFirmwareImage(int version, std::uint32_t seed,
                                            const std::vector<std::uint32_t>& emptyBlocks) {
    std::vector<std::uint8_t> image(flashSize);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : image) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    const auto empty = [&](std::uint32_t block) {
        return std::find(emptyBlocks.begin(), emptyBlocks.end(), block) != emptyBlocks.end();
    };
    // Block numbers run from 0 to 431 (0x36000 / 512 = 432); higher ones are ignored, which keeps
    // the fill inside the image.
    for (std::uint32_t block : emptyBlocks)
        if (block < flashSize / flashBlockSize)
            std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(block * flashBlockSize), flashBlockSize, 0xFF);
    // The marker goes 16 bytes into the first block not listed as empty. If every block is listed,
    // the last one takes it and is then not blank.
    std::uint32_t markerBlock = 0;
    while (markerBlock + 1 < flashSize / flashBlockSize && empty(markerBlock)) ++markerBlock;
    const std::size_t marker = static_cast<std::size_t>(markerBlock) * flashBlockSize + 16;
    char text[32];
    std::snprintf(text, sizeof text, "AMAIMG V=%03d D=00000000", version % 1000);
    std::memcpy(image.data() + marker, text, markerLength);
    std::snprintf(text, sizeof text, "%08X", digest(image, marker));
    std::memcpy(image.data() + marker + digestOffset, text, 8);
    return image;
}

std::optional<int> firmwareVersionIn(const std::vector<std::uint8_t>& flash) {
    if (flash.size() != flashSize) return std::nullopt;
    // Only the first marker found is tried.
    const auto found = std::search(flash.begin(), flash.end(), markerStart.begin(), markerStart.end());
    if (found == flash.end()) return std::nullopt;
    const std::size_t marker = static_cast<std::size_t>(found - flash.begin());
    if (marker + markerLength > flash.size()) return std::nullopt;
    const std::string text(reinterpret_cast<const char*>(flash.data() + marker), markerLength);
    int version = 0;
    unsigned stored = 0;
    if (std::sscanf(text.c_str(), "AMAIMG V=%3d D=%8X", &version, &stored) != 2) return std::nullopt;
    if (stored != digest(flash, marker)) return std::nullopt;
    return version;
}

}  // namespace sim
