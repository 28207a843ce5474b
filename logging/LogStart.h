#pragma once
// What the Brain gathers of the sensor and the math chain when a log run
// starts: the file name base, the header's values, and what decides the
// columns and the statistics units.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "logging/LogFile.h"

struct LogStart {
    std::wstring sensorSerialNumber;
    // The edition, the instrument's serial number and the notes are the Brain's own.
    LogHeaderFields header;
    // The analog module's measuring mode: 5 and 6 log beam positions.
    std::uint32_t measuringMode = 0;
    // Any math function shapes the readings: the file gets a second value column.
    bool functionsOn = false;
    // The math function the statistics are formatted for (1 dBm, 4 normalize).
    std::uint32_t activeFunction = 0;
    double dbOffset = std::numeric_limits<double>::quiet_NaN();
};
