#include "sim/ModuleCore.h"

#include <algorithm>
#include <cmath>

#include "platform/Debug.h"
#include "sim/FirmwareImage.h"
#include "sim/ModuleText.h"

namespace sim {

namespace {

// The module's own stream buffer: 200 lines, or a tenth of a second of
// them at fast rates, so that the bursts of the clock's steps all fit.
std::size_t streamBufferLines(const ModuleOptions& o) {
    const std::uint64_t perSecond =
        o.streamPeriodMs ? std::uint64_t{std::max(o.linesPerPeriod, 1u)} * 1000 / o.streamPeriodMs : 0;
    return std::max<std::size_t>(200, static_cast<std::size_t>(perSecond / 10));
}

}  // namespace

void ModuleOptions::setStreamRate(std::uint32_t linesPerSecond) {
    const std::uint32_t rate = std::max(linesPerSecond, 1u);
    streamPeriodMs = rate >= 1000 ? 1 : (1000 + rate / 2) / rate;
    linesPerPeriod = rate >= 1000 ? rate / 1000 : 1;
}

ModuleCore::ModuleCore(ModuleOptions o) : options(std::move(o)), m_random(options.seed) {
    bootLoaderAtPowerOn = options.startInBootLoader;
    saved.head = headProfiles().front().name;
    std::string why;
    if (!options.stateFile.empty() && !loadModuleState(options.stateFile, saved, &why) && !why.empty())
        platform::debugPrint(L"Simulated module: %hs ignored (%hs); starting from the defaults\r\n",
                             options.stateFile.string(), why);
    instrument = saved.instrument;
    profile = findHeadProfile(saved.head);
    if (profile) source = profile->source;
    loadHead();
}

// ---- Power ----------------------------------------------------------------------

void ModuleCore::powerOn() {
    eventMode = 2;
    timestampMode = 1;
    flags = 0;
    raiseAfterAnswer = 0;
    zeroStatus = zeroNotStarted;
    // The boot loader keeps the module while its flash holds no whole image.
    bootLoader = bootLoaderAtPowerOn || !saved.instrument.applicationValid;
    bootLoaderAtPowerOn = false;
    writeAddress = flashBase;
    poweredAtMs = nowMs;
    nextLineAtMs = nowMs + options.streamPeriodMs;
    // Only a thermopile takes time to see the light; the others range on it
    // from the first answer on.
    if (profile && profile->response != Response::Thermal) shown = source.averagePowerW();
    stream.clear();
    instrument = saved.instrument;
    loadHead();
    exposureRunning = false;
    exposureSum = 0.0;
    exposurePulses = 0;
    exposureMs = 0;
    resetMeasurement();
}

void ModuleCore::powerOff() {
    stream.clear();
    flags = 0;
}

void ModuleCore::resetMeasurement() {
    held = 0.0;
    autoRange = -1;
    pulsesSinceLine = 0;
}

void ModuleCore::loadHead() {
    if (!profile) return;
    auto kept = saved.heads.find(profile->name);
    head = kept != saved.heads.end() ? kept->second : profile->defaults;
}

void ModuleCore::persist() {
    if (options.stateFile.empty()) return;
    const bool written = saveModuleState(options.stateFile, saved);
    // Said once, not at every setting; a later success lets the next failure be said again.
    if (!written && !saveFailureSaid)
        platform::debugPrint(L"Simulated module: %hs cannot be written; its state will not be kept\r\n",
                             options.stateFile.string());
    saveFailureSaid = !written;
}

// ---- Flags and the stream ---------------------------------------------------------

void ModuleCore::signalIfWaiting() {
    if (powered && driverStreaming && (flags || !stream.empty())) ready.set();
}

void ModuleCore::raise(std::uint32_t raised) {
    const bool newlyRaised = (raised & ~flags) != 0;
    flags |= raised;
    if (newlyRaised) signalIfWaiting();
}

void ModuleCore::queueStream(std::string text) {
    if (!powered || !driverStreaming) return;  // nobody takes it
    const bool wasEmpty = stream.empty();
    stream.push_back(std::move(text));
    while (stream.size() > streamBufferLines(options)) stream.pop_front();
    if (wasEmpty) signalIfWaiting();
}

// ---- The head and the light ---------------------------------------------------------

void ModuleCore::step(std::uint64_t to) {
    const std::uint64_t ms = to - nowMs;
    const double dt = static_cast<double>(ms) / 1000.0;
    nowMs = to;
    while (!laserSchedule.empty() && laserSchedule.front().first <= nowMs) {
        source = Source{laserSchedule.front().second, 0.0, 0.0};
        sourceSetByBench = true;
        laserSchedule.erase(laserSchedule.begin());
    }
    const double watts = source.averagePowerW();
    if (!profile) {
        shown = 0.0;
    } else if (profile->response == Response::Thermal) {
        const double tau = std::max(timeConstantS.value_or(profile->timeConstantS), 1e-3);
        shown += (watts - shown) * (1.0 - std::exp(-dt / tau));
    } else {
        shown = watts;
    }
    std::uint32_t pulses = 0;
    if (profile && source.pulsed()) {
        pulsePhase += dt * source.repetitionHz;
        const double whole = std::floor(pulsePhase);
        pulsePhase -= whole;
        pulses = static_cast<std::uint32_t>(std::min(whole, 1e9));
        if (pulses) {
            pulsesSinceLine += pulses;
            lastPulseEnergy = source.pulseEnergyJ * (1.0 + profile->noise * noise());
        }
    }
    if (powered && exposureRunning) {
        exposureSum += watts * dt;
        exposurePulses += pulses;
        exposureMs += ms;
    }
    if (powered && zeroStatus == zeroInProgress && !stallZeroing && nowMs >= zeroEndsAtMs)
        zeroStatus = failZeroing ? zeroFailed : zeroCompleted;
    if (profile && head.range < 0 && !profile->ranges.empty()) {
        const int chosen = chooseRange(autoRange);
        if (autoRange >= 0 && chosen != autoRange && powered && options.reportAutoRange) raise(flagRangeChanged);
        autoRange = chosen;
    }
}

int ModuleCore::rangeInUse() const {
    if (!profile || profile->ranges.empty()) return 0;
    const int count = static_cast<int>(profile->ranges.size());
    if (head.range >= 0) return std::min(head.range, count - 1);
    return autoRange >= 0 ? autoRange : chooseRange(-1);
}

// Auto-ranging: the smallest range that holds the level, with a margin
// before stepping down so that noise does not make it hop.
int ModuleCore::chooseRange(int from) const {
    const auto& ranges = profile->ranges;
    const int count = static_cast<int>(ranges.size());
    const double now = std::fabs(level());
    auto fullScaleOf = [&](int i) { return ranges[static_cast<std::size_t>(i)].fullScale; };
    if (from < 0) {
        int chosen = 0;
        for (int i = 0; i < count; ++i)
            if (now <= fullScaleOf(i)) chosen = i;
        return chosen;
    }
    int range = std::min(from, count - 1);
    while (range > 0 && now > fullScaleOf(range)) --range;
    while (range + 1 < count && now < 0.9 * fullScaleOf(range + 1)) ++range;
    return range;
}

double ModuleCore::fullScale() const {
    if (!profile || profile->ranges.empty()) return 1.0;
    return profile->ranges[static_cast<std::size_t>(rangeInUse())].fullScale;
}

// The pulses' energy, or the light in the mode's unit.
double ModuleCore::level() const {
    if (head.mode == 3 || head.mode == 14) return source.pulsed() ? source.pulseEnergyJ : 0.0;
    return modeValue(shown);
}

// Photometric modes see the light as the eye does (683 lm/W over a 1 cm²
// aperture), irradiance over 1 cm².
double ModuleCore::modeValue(double watts) const {
    switch (head.mode) {
    case 7: return watts * 683.0 / 1e-4;            // lx
    case 8: return watts * 683.0 / 1e-4 / 10.764;   // fc
    case 13: return watts * 683.0;                  // lm
    default: return watts;                          // W, and W/cm² over 1 cm²
    }
}

// ---- Firmware -----------------------------------------------------------------------

std::vector<std::uint8_t> ModuleCore::factoryFlash() const {
    return saved.instrument.applicationValid ? makeFirmwareImage(saved.instrument.firmwareVersion)
                                             : std::vector<std::uint8_t>(flashSize, 0xFF);
}

std::vector<std::uint8_t>& ModuleCore::flash() {
    if (flashImage.empty()) flashImage = factoryFlash();
    return flashImage;
}

std::string ModuleCore::versionText() const {
    const int v = instrument.firmwareVersion;
    return formatted("SA%d.%02d", v / 100, v % 100);
}

}  // namespace sim
