#pragma once
// The kinds of sensor head, by the code of the analog module's "HI" answer
// (refined by "HT"). The sensor link reads them; the math chain, the screens
// and the PC link compare against them.

#include <cstdint>

namespace core {

enum HeadType : std::uint32_t {
    headUnsupported = 0,
    headDisconnected = 1,
    headThermopile = 2,
    headThermopileBeamTrack = 3,
    headThermopileBc = 4,
    headPhotodiode = 5,
    headPhotodiodeRm = 6,
    headPhotodiodeLux = 7,
    headPhotodiodeLumen = 8,
    headPyroelectric = 9,
    headPdEnergy = 10,
    headPyroelectricCp = 11,
    headRp = 12,
};
constexpr std::uint32_t headTypeCount = 13;

}  // namespace core
