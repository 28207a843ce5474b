#pragma once
// The codes of the reading screens: the settings store the last one chosen
// (ConfigurationManager::measurementScreen and positionScreen) and the
// graph-type rows name them.

#include <cstdint>

namespace ReadingScreen {

enum Code : std::uint32_t {
    barGraph = 0,
    needle = 1,
    lineGraph = 2,
    numeric = 3,
    passFail = 4,
    position = 5,
    stability = 6,
    exposure = 7,
    dosage = 8,
    pulseChart = 9,
    absolutePosition = 10,
};

}  // namespace ReadingScreen
