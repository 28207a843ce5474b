/*
 * Maps measuring mode codes to their screen names through one constant table, which stringIdOf
 * searches, nameOf resolves through the string manager and modeNames hands out as a view.
 */
#include "sensor/MeasuringModeValues.h"

#include "core/StringManager.h"
#include "core/Strings.h"

namespace MeasuringModeValues {

namespace {
constexpr ModeName names[] = {
    {Power, Strings::Power},
    {Energy, Strings::Energy},
    {Track, Strings::Track},
    {Exposure, Strings::Exposure},
    {Lux, Strings::Lux},
    {FootCandles, Strings::FootCandles},
    {Irradiance, Strings::Irradiance},
    {Dosage, Strings::Dosage},
    {Hold, Strings::Hold},
    {Continuous, Strings::Continuous},
    {Lumens, Strings::Lumens},
    {PulsedPower, Strings::PulsedPower},
    {LowFrequencyPower, Strings::LowFrqPwr},
};
}  // namespace

std::span<const ModeName> modeNames() { return names; }

// Code 5 gives the Track string. None (1) has no row, so it comes back empty just like an unlisted
// code such as 6.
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
