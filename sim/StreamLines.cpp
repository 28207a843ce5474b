#include "sim/StreamLines.h"

#include <algorithm>
#include <cstdint>

#include "sim/ModuleText.h"

namespace sim {

namespace {

// A power-like reading: the light in the mode's unit with the head's noise.
std::string powerLine(ModuleCore& m, const char* extra) {
    const int mode = m.head.mode;
    const double fullScale = m.fullScale();
    double value = m.powerReading(m.shown) + m.profile->noise * fullScale * m.noise();
    if (mode == 11) value = m.held = std::max(m.held, value);  // "Hold" keeps the highest
    std::string line;
    const double largest = m.rangeCount() ? m.fullScaleOf(0) : 0.0;
    if (m.profile->response == Response::Photodiode && largest > 0 && value > largest * 1.05)
        line = "*SAT";
    else if (m.head.range >= 0 && value > fullScale * 1.05)
        line = "*Over";
    else
        line = formatted("*%.4E", value);
    if (extra) line += formatted(" FREQ %.1f", m.source.repetitionHz);
    return line;
}

// Energy modes: one line per pulse; while none came, the head waits armed.
std::string pulseLine(ModuleCore& m) {
    if (m.pulsesSinceLine == 0) return "*WAITING";
    m.pulsesSinceLine = 0;
    const bool pyro = m.profile->response == Response::Pyroelectric;
    const double energy = m.energyReading(m.lastPulseEnergy);
    if (m.head.range >= 0 && energy > m.fullScale() * 1.05) return pyro ? "*ENERGY OVER" : "*over";
    // "Pulsed Power": the pulse's energy over its length (ms).
    const double value =
        m.head.mode == 14 ? energy / (std::max(m.head.pulseLength.value_or(1), 1) * 0.001) : energy;
    std::string line = formatted("*%.4E", value);
    if (pyro) line += formatted(" FREQ %.1f", m.source.repetitionHz);
    return line;
}

}  // namespace

std::string streamLine(ModuleCore& m) {
    std::string line;
    const bool pyro = m.profile->response == Response::Pyroelectric;
    switch (m.head.mode) {
    case 4:  // the sum, its pulses and tenths of a second
        return formatted("*%.4E %u %u\n", m.exposureSum, m.exposurePulses,
                         static_cast<unsigned>(m.exposureMs / 100));
    case 10:  // the sum over the 1 cm² aperture and tenths of a second
        return formatted("*%.4E %u\n", m.exposureSum, static_cast<unsigned>(m.exposureMs / 100));
    case 3:
    case 14:
        line = pulseLine(m);
        break;
    case 5:
        line = m.profile->beamTrack ? powerLine(m, nullptr) + trackFields(m) : std::string();
        break;
    default:
        line = powerLine(m, pyro && m.source.pulsed() ? "FREQ" : nullptr);
        break;
    }
    if (line.empty()) return line;
    if (m.timestampMode == 2) {
        const std::uint64_t us = (m.nowMs - m.poweredAtMs) * 1000;
        line += formatted(" T %X", static_cast<unsigned>(us & 0xFFFFFF));
    }
    line += "\n";
    return line;
}

// The beam's position with a little noise, and its size; a beam the bench
// placed exactly as placed. Without light there is no position (bit 15) and
// no size (bit 31).
std::string trackFields(ModuleCore& m) {
    const auto position = m.beamPosition();
    if (!position) return " F 80008000 X 0.00 Y 0.00 S 0.00";
    if (m.beam)
        return formatted(" F 0 X %.2f Y %.2f S %.2f", position->first, position->second,
                         m.beam->sizeMm.value_or(m.profile->beamTrack->sizeMm));
    const double x = position->first + 0.02 * m.noise();
    const double y = position->second + 0.02 * m.noise();
    const double size = m.profile->beamTrack->sizeMm * (1.0 + 0.01 * m.noise());
    return formatted(" F 0 X %.2f Y %.2f S %.2f", x, y, size);
}

}  // namespace sim
