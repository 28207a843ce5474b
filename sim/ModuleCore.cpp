/*
 * Keeps the simulated module's state and moves it forward in time. Stored state is loaded once
 * into saved, power-on copies it into the live instrument and head settings, and persist writes
 * saved back. step carries the clock: it applies scheduled changes of light, beam and head,
 * derives the detector's response, counts pulses, and feeds the exposure, zeroing and
 * auto-ranging. Readings then come from that response through zero offset, unit and gain, while
 * raise and queueStream leave flags and lines for the driver and signal an event. The methods take
 * no lock themselves, so the caller has to serialise them.
 */
#include "sim/ModuleCore.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Debug.h"
#include "sim/FirmwareImage.h"
#include "sim/ModuleText.h"

namespace sim {

namespace {

// The module's own stream buffer: 200 lines, or a tenth of a second of
// them at fast rates, so that the bursts of the clock's steps all fit.
std::size_t streamBufferLines(const ModuleOptions& o) {
    // The 64-bit product cannot overflow, and a period of 0 counts as no stream. Ten lines every 1
    // ms make 10000 a second, hence a buffer of 1000 lines.
    const std::uint64_t perSecond =
        o.streamPeriodMs ? std::uint64_t{std::max(o.linesPerPeriod, 1u)} * 1000 / o.streamPeriodMs : 0;
    return std::max<std::size_t>(200, static_cast<std::size_t>(perSecond / 10));
}

}  // namespace

// The period is rounded to whole milliseconds, so the rate is met only approximately: 30 lines a
// second give (1000 + 15) / 30 = 33 ms, and 1500 give one line each millisecond, which is 1000 a
// second. A rate of 0 is taken as 1.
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
    // A name that no profile has leaves the module without a head.
    profile = findHeadProfile(saved.head);
    if (profile) source = profile->source;
    loadHead();
}

// ---- Power ----------------------------------------------------------------------

void ModuleCore::powerOn() {
    // The powered flag is not touched here or in powerOff; whoever calls them has to set it.
    eventMode = 2;
    timestampMode = 1;
    flags = 0;
    raiseAfterAnswer = 0;
    zeroStatus = zeroNotStarted;
    // The boot loader keeps the module while its flash holds no whole image.
    bootLoader = bootLoaderAtPowerOn || !saved.instrument.applicationValid;
    // The request holds for one power-on only; the next one starts the application if its image is
    // valid.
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
    // With -1 the next choice starts from scratch, and step raises no "range changed" for it.
    autoRange = -1;
    pulsesSinceLine = 0;
}

// Kept settings replace the profile's defaults as a whole, so a default edited later does not
// reach a head that already has an entry in saved. Without a profile the old live settings stay as
// they are.
void ModuleCore::loadHead() {
    if (!profile) return;
    auto kept = saved.heads.find(profile->name);
    head = kept != saved.heads.end() ? kept->second : profile->defaults;
}

// Writes saved, not the live settings: a change in head or instrument must be copied into saved
// first.
void ModuleCore::persist() {
    if (options.stateFile.empty()) return;
    const bool written = saveModuleState(options.stateFile, saved);
    // Said once, not at every setting; a later success lets the next failure be said again.
    if (!written && !saveFailureSaid)
        platform::debugPrint(L"Simulated module: %hs cannot be written; its state will not be kept\r\n",
                             options.stateFile.string());
    saveFailureSaid = !written;
}

// The parameter hides the member of the same name, which loadHead fills from saved; live settings
// not saved before are lost, even when the same head is plugged in again.
void ModuleCore::plugHead(const HeadProfile* head) {
    profile = head;
    if (head) {
        saved.head = head->name;
        if (!sourceSetByBench) source = head->source;
        loadHead();
        resetMeasurement();
    } else {
        saved.head.clear();
    }
    persist();
    if (powered) raise(flagSensorChanged);
}

// ---- Flags and the stream ---------------------------------------------------------

void ModuleCore::signalIfWaiting() {
    if (powered && driverStreaming && (flags || !stream.empty())) ready.set();
}

void ModuleCore::raise(std::uint32_t raised) {
    // Bits already pending do not signal again: with flags at 1, raising 3 signals for the new bit
    // 2, raising 1 does not.
    const bool newlyRaised = (raised & ~flags) != 0;
    flags |= raised;
    if (newlyRaised) signalIfWaiting();
}

void ModuleCore::queueStream(std::string text) {
    if (!powered || !driverStreaming) return;  // nobody takes it
    const bool wasEmpty = stream.empty();
    stream.push_back(std::move(text));
    while (stream.size() > streamBufferLines(options)) stream.pop_front();
    // Only the step from empty to not empty signals, so a reader that leaves lines behind is not
    // woken by the next one queued.
    if (wasEmpty) signalIfWaiting();
}

// ---- The head and the light ---------------------------------------------------------

void ModuleCore::step(std::uint64_t to) {
    // The difference is unsigned, so the target must not lie before nowMs.
    const std::uint64_t ms = to - nowMs;
    const double dt = static_cast<double>(ms) / 1000.0;
    nowMs = to;
    // The schedules must be sorted by time, as each loop stops at the first entry still to come.
    // Of several entries due, the last wins, and it counts for the whole step: a laser change at
    // 50 ms within a step from 0 to 100 acts on all 100 ms.
    while (!laserSchedule.empty() && laserSchedule.front().first <= nowMs) {
        // Pulses end here and the wavelength returns to the default of 1064 nm. Marking the source
        // as the bench's keeps a head plugged in below from replacing it.
        source = Source{laserSchedule.front().second, 0.0, 0.0};
        sourceSetByBench = true;
        laserSchedule.erase(laserSchedule.begin());
    }
    while (!beamSchedule.empty() && beamSchedule.front().first <= nowMs) {
        beam = beamSchedule.front().second;
        beamSchedule.erase(beamSchedule.begin());
    }
    while (!headSchedule.empty() && headSchedule.front().first <= nowMs) {
        plugHead(headSchedule.front().second);
        headSchedule.erase(headSchedule.begin());
    }
    const double watts = source.averagePowerW();
    if (!profile) {
        shown = 0.0;
    } else if (profile->response == Response::Thermal) {
        const double tau = std::max(timeConstantS.value_or(profile->timeConstantS), 1e-3);
        // The exact first-order solution for constant light, so cutting the time into smaller
        // steps gives the same result. From 0 towards 1.5 W with a time constant of 1 s, one
        // second reaches about 0.95 W. The floor on tau prevents a division by zero.
        shown += (watts - shown) * (1.0 - std::exp(-dt / tau));
    } else {
        shown = watts;
    }
    std::uint32_t pulses = 0;
    if (profile && source.pulsed()) {
        // The fraction of a pulse is carried over: 25 Hz in steps of 10 ms adds 0.25 each time and
        // yields a pulse every fourth step.
        pulsePhase += dt * source.repetitionHz;
        const double whole = std::floor(pulsePhase);
        pulsePhase -= whole;
        // Capped before the cast, because converting a double beyond the integer's range is
        // undefined.
        pulses = static_cast<std::uint32_t>(std::min(whole, 1e9));
        // A pyroelectric head triggers on pulses above its threshold, a share of the range.
        const bool triggers = !head.threshold || energyReading(source.pulseEnergyJ) >=
                                                     head.threshold->current * 1e-4 * fullScale();
        if (pulses && triggers) {
            pulsesSinceLine += pulses;
            lastPulseEnergy = source.pulseEnergyJ * (1.0 + profile->noise * noise());
        }
    }
    if (powered && exposureRunning) {
        // Sums the light itself rather than the head's delayed response, and takes no zero off.
        // Pulses below the trigger threshold count here too.
        exposureSum += watts * gain() * dt;
        exposurePulses += pulses;
        exposureMs += ms;
    }
    if (powered && zeroStatus == zeroInProgress) {
        // Weighted by time, so steps of unequal length still give a true mean.
        zeroSum += shown * dt;
        zeroSeconds += dt;
        if (!stallZeroing && nowMs >= zeroEndsAtMs) {
            zeroStatus = failZeroing ? zeroFailed : zeroCompleted;
            measuredZero = zeroSeconds > 0.0 ? zeroSum / zeroSeconds : shown;
        }
    }
    if (profile && head.range < 0 && rangeCount()) {
        const int chosen = chooseRange(autoRange);
        if (autoRange >= 0 && chosen != autoRange && powered && options.reportAutoRange) raise(flagRangeChanged);
        autoRange = chosen;
    }
}

const RangeList* ModuleCore::ranges() const {
    if (!profile) return nullptr;
    auto it = profile->rangesByMode.find(head.mode);
    return it != profile->rangesByMode.end() ? &it->second : nullptr;
}

int ModuleCore::rangeCount() const {
    const RangeList* list = ranges();
    return list ? static_cast<int>(list->fullScales.size()) : 0;
}

// An attenuator in front of the detector widens every range alike.
double ModuleCore::fullScaleOf(int range) const {
    double widened = 1.0;
    for (const auto& [word, factors] : profile->attenuation) {
        auto setting = head.choices.find(word);
        if (setting == head.choices.end()) continue;
        // A current of 0 wraps to a huge index, fails the bounds check and widens nothing.
        const auto choice = static_cast<std::size_t>(setting->second.current - 1);
        if (choice < factors.size()) widened *= factors[choice];
    }
    // Needs a head whose current mode has this range; callers check rangeCount first.
    return ranges()->fullScales[static_cast<std::size_t>(range)] * widened;
}

bool ModuleCore::dbmListed() const {
    const RangeList* list = ranges();
    return profile && profile->dbmRange && list && list->unit == "W";
}

int ModuleCore::rangeInUse() const {
    const int count = rangeCount();
    if (count == 0) return 0;
    // A range number beyond a shorter list falls back to its smallest range.
    if (head.range >= 0) return std::min(head.range, count - 1);
    return autoRange >= 0 ? autoRange : chooseRange(-1);
}

// Auto-ranging: the smallest range that holds the level, with a margin
// before stepping down so that noise does not make it hop.
int ModuleCore::chooseRange(int from) const {
    const int count = rangeCount();
    // The level turns negative when the zero offset exceeds the response, hence the magnitude.
    const double now = std::fabs(level());
    if (from < 0) {
        // Scales fall with the index, so the last one that fits is the smallest; a level above
        // them all stays on range 0.
        int chosen = 0;
        for (int i = 0; i < count; ++i)
            if (now <= fullScaleOf(i)) chosen = i;
        return chosen;
    }
    // With scales of 30, 3 and 0.3 W, a level of 2.8 W stays on 30 W, since stepping down needs
    // less than 2.7 W, yet it also stays on 3 W if it is already there.
    int range = std::min(from, count - 1);
    while (range > 0 && now > fullScaleOf(range)) --range;
    while (range + 1 < count && now < 0.9 * fullScaleOf(range + 1)) ++range;
    return range;
}

// The 1.0 stands in where there are no ranges, as rangeInUse then returns an index that does not
// exist.
double ModuleCore::fullScale() const { return rangeCount() ? fullScaleOf(rangeInUse()) : 1.0; }

double ModuleCore::gain() const {
    double factor = head.overall * head.laser;
    const Wavelengths& w = head.wavelengths;
    if (profile && w.kind != "N/A" && w.current >= 1 && w.current <= static_cast<int>(w.entries.size())) {
        const long selected = wavelengthNm(w.entries[static_cast<std::size_t>(w.current - 1)]);
        // "NONE" gives 0 and gets no correction. Otherwise a sensitivity of 0.9 at the laser's
        // wavelength against 0.6 at the selected one makes the head read 1.5 times as much; equal
        // wavelengths cancel out.
        if (selected > 0)
            factor *= spectralResponseAt(*profile, source.wavelengthNm) /
                      spectralResponseAt(*profile, static_cast<int>(selected));
    }
    return factor;
}

// The zero offset is in watts, so it has to come off before the unit and the gain are applied.
double ModuleCore::powerReading(double watts) const { return modeValue(watts - head.zeroOffset) * gain(); }

double ModuleCore::energyReading(double joules) const { return joules * gain(); }

// The pulses' energy, or the light in the mode's unit.
double ModuleCore::level() const {
    if (head.mode == 3 || head.mode == 14) return source.pulsed() ? energyReading(source.pulseEnergyJ) : 0.0;
    return powerReading(shown);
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

// The beam wanders slowly about the centre. Without light (below a hundredth
// of the smallest power range) there is no position.
std::optional<std::pair<double, double>> ModuleCore::beamPosition() const {
    if (!profile || !profile->beamTrack) return std::nullopt;
    auto power = profile->rangesByMode.find(2);
    const double smallest = power != profile->rangesByMode.end() && !power->second.fullScales.empty()
                                ? power->second.fullScales.back()
                                : 0.0;
    // Compares the head's response, so a thermopile keeps reporting a position for a while after
    // the light goes off. A smallest range of 0.3 W puts the limit at 3 mW.
    if (shown < smallest * 0.01) return std::nullopt;
    if (beam) return std::pair{beam->x, beam->y};
    // The path depends on the clock alone, so the same time gives the same position in every run.
    const double t = static_cast<double>(nowMs) / 1000.0;
    return std::pair{0.5 * std::sin(t * 2 * std::numbers::pi / 7.0),
                     0.3 * std::sin(t * 2 * std::numbers::pi / 11.0 + 1.0)};
}

// ---- Firmware -----------------------------------------------------------------------

std::vector<std::uint8_t> ModuleCore::factoryFlash() const {
    // Without a valid application the flash reads as erased, every byte 0xFF.
    return saved.instrument.applicationValid ? makeFirmwareImage(saved.instrument.firmwareVersion)
                                             : std::vector<std::uint8_t>(flashSize, 0xFF);
}

std::vector<std::uint8_t>& ModuleCore::flash() {
    // An empty vector means not made yet. Once built, the image no longer follows changes to the
    // saved version until it is emptied.
    if (flashImage.empty()) flashImage = factoryFlash();
    return flashImage;
}

std::string ModuleCore::versionText() const {
    const int v = instrument.firmwareVersion;
    // Two digits keep the minor number unambiguous: 205 becomes "SA2.05".
    return formatted("SA%d.%02d", v / 100, v % 100);
}

}  // namespace sim
