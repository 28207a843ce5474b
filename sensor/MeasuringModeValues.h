#pragma once
// The measuring modes as the analog module numbers them in "MM", and the
// string-table texts by which the screens name them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace MeasuringModeValues {

enum MeasuringMode : std::uint32_t {
    None = 1,  // no mode: the head listed none
    Power = 2,
    Energy = 3,
    Exposure = 4,
    Track = 5,
    Lux = 7,
    FootCandles = 8,
    Irradiance = 9,
    Dosage = 10,
    Hold = 11,
    Continuous = 12,
    Lumens = 13,
    PulsedPower = 14,
    LowFrequencyPower = 16,
};

struct ModeName {
    MeasuringMode mode;
    std::uint32_t stringId;
};

// In the order the screens list them.
std::span<const ModeName> modeNames();
// The string id of a mode; empty for a code the table lacks.
std::optional<std::uint32_t> stringIdOf(std::uint32_t mode);
// The mode's name in the current language; empty for a code the table lacks.
std::wstring nameOf(std::uint32_t mode);

// The exposure modes stream sums with counts instead of tagged readings.
constexpr bool isExposureMode(std::uint32_t mode) { return mode == Exposure || mode == Dosage; }

}  // namespace MeasuringModeValues
