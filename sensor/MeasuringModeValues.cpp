#include "sensor/MeasuringModeValues.h"

#include "core/StringManager.h"

namespace MeasuringModeValues {

namespace {
constexpr ModeName names[] = {
    {Power, 10075},     {Energy, 10032},      {Track, 10104},      {Exposure, 10179}, {Lux, 10185},
    {FootCandles, 10186}, {Irradiance, 10187}, {Dosage, 10178},     {Hold, 10159},     {Continuous, 10160},
    {Lumens, 10355},    {PulsedPower, 10362}, {LowFrequencyPower, 10365},
};
}  // namespace

std::span<const ModeName> modeNames() { return names; }

std::optional<std::uint32_t> stringIdOf(std::uint32_t mode) {
    for (const auto& n : names)
        if (n.mode == mode) return n.stringId;
    return std::nullopt;
}

std::wstring nameOf(std::uint32_t mode) {
    const auto id = stringIdOf(mode);
    return id ? StringManager::getString(*id) : std::wstring();
}

}  // namespace MeasuringModeValues
