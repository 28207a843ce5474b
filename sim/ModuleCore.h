#pragma once
// The simulated module's state: what it keeps across power cycles, what a
// power-on resets, the light on the head and how the head responds to it,
// the flags it raises and the stream lines waiting for the driver. The
// module's answers (sim/CommandAnswers.h, sim/BootLoader.h) and its stream
// lines (sim/StreamLines.h) read and change it; sim::AnalogModule holds it
// under its lock.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/Wait.h"
#include "sim/HeadProfiles.h"
#include "sim/ModuleState.h"

namespace sim {

// Event flags of "GE".
constexpr std::uint32_t flagSensorChanged = 1;
constexpr std::uint32_t flagRangeChanged = 2;
constexpr std::uint32_t flagSettingChanged = 4;
constexpr std::uint32_t flagFilterChanged = 8;

// The zeroing's states, in the order of the "ZQ" answers.
enum ZeroStatus { zeroFailed, zeroInProgress, zeroNotStarted, zeroAborted, zeroCompleted };

struct ModuleOptions {
    enum class Timing { Deterministic, RealTime };
    Timing timing = Timing::Deterministic;
    std::filesystem::path stateFile;  // empty: nothing is kept between runs
    std::uint32_t seed = 1;           // of the reading noise
    std::uint32_t streamPeriodMs = 100;
    std::uint32_t linesPerPeriod = 1;  // stream lines made each period
    std::uint32_t zeroingMs = 3000;
    std::string answerLineEnd = "\n";
    // Raise "range changed" when auto-ranging moves to another range.
    bool reportAutoRange = false;
    // The module runs its boot loader at the first power-on.
    bool startInBootLoader = false;
    // The instrument and the head report calibrations that fell due
    // yesterday, whatever their stored dates say.
    bool calibrationOverdue = false;

    // A period and lines per period that make this many lines a second:
    // above a line a millisecond, several lines each millisecond.
    void setStreamRate(std::uint32_t linesPerSecond);
};

class ModuleCore {
public:
    explicit ModuleCore(ModuleOptions options);

    // Everything that is not kept starts afresh; unsaved settings are gone.
    void powerOn();
    void powerOff();
    // What a reading of the current mode and range remembers.
    void resetMeasurement();
    // The live settings of the head plugged in: saved, or its profile's.
    void loadHead();
    void persist();
    // The head on the module becomes this profile's (null: none); "sensor
    // changed" is raised while the module has power.
    void plugHead(const HeadProfile* head);

    void raise(std::uint32_t flags);
    // A set's own flags ride on the next answer.
    void settingChanged(std::uint32_t extra = 0) { raiseAfterAnswer |= flagSettingChanged | extra; }
    void queueStream(std::string text);
    void signalIfWaiting();

    // The module clock moves to `to`, and the head responds to the light.
    void step(std::uint64_t to);
    // Watts on the head in the unit of the mode.
    double modeValue(double watts) const;
    // What the head reads of a response of the detector (W) or of a pulse
    // (J): its zero taken off, in the mode's unit, with its calibration.
    double powerReading(double watts) const;
    double energyReading(double joules) const;
    // The head's calibration: the overall and laser factors, and its
    // response at the laser's wavelength against the one selected.
    double gain() const;
    // What the head's ranges measure in the current mode.
    double level() const;
    // The fixed ranges of the current mode; null without a head.
    const RangeList* ranges() const;
    int rangeCount() const;
    double fullScaleOf(int range) const;
    // The list begins with "dBm": the mode reads watts on a head that offers it.
    bool dbmListed() const;
    int rangeInUse() const;
    int chooseRange(int from) const;
    double fullScale() const;
    // Where the beam is (mm), while the head sees enough light to tell: where
    // the bench placed it, or wandering about the centre.
    std::optional<std::pair<double, double>> beamPosition() const;
    double noise() { return m_normal(m_random); }

    // The application flash, the factory image until something touches it.
    std::vector<std::uint8_t>& flash();
    std::vector<std::uint8_t> factoryFlash() const;
    std::string versionText() const;

    const ModuleOptions options;
    platform::Event ready{platform::Event::Reset::Auto};

    // Kept across power cycles.
    ModuleState saved;
    const HeadProfile* profile = nullptr;  // null: no head
    HeadSettings head;                     // live settings of the head
    InstrumentSettings instrument;         // live settings of the instrument

    // Lost at power-off.
    bool powered = false;
    bool driverStreaming = false;
    int eventMode = 2;
    int timestampMode = 1;
    std::uint32_t flags = 0;
    std::uint32_t raiseAfterAnswer = 0;
    std::uint64_t poweredAtMs = 0;
    int zeroStatus = zeroNotStarted;
    std::uint64_t zeroEndsAtMs = 0;
    int slowChannel = 3;
    std::deque<std::string> stream;

    // The bench and the clock.
    std::uint64_t nowMs = 0;
    std::uint64_t nextLineAtMs = 0;
    Source source;
    bool sourceSetByBench = false;
    std::vector<std::pair<std::uint64_t, double>> laserSchedule;  // by time
    std::optional<BeamPlace> beam;  // none: the beam wanders about the centre
    std::vector<std::pair<std::uint64_t, BeamPlace>> beamSchedule;  // by time
    std::vector<std::pair<std::uint64_t, const HeadProfile*>> headSchedule;  // by time; null: none
    std::optional<double> timeConstantS;
    double shown = 0.0;  // the head's response to the laser (W)
    double held = 0.0;   // the "Hold" mode's highest reading
    int autoRange = -1;  // the range auto-ranging chose; -1 before the first choice
    double pulsePhase = 0.0;
    std::uint32_t pulsesSinceLine = 0;
    double lastPulseEnergy = 0.0;
    bool exposureRunning = false;
    double exposureSum = 0.0;  // J
    std::uint32_t exposurePulses = 0;
    std::uint64_t exposureMs = 0;
    bool failZeroing = false;
    bool stallZeroing = false;
    // The zeroing run's mean response, which "ZS" keeps as the zero.
    double zeroSum = 0.0;  // W·s
    double zeroSeconds = 0.0;
    double measuredZero = 0.0;

    // Firmware: the boot loader and the application flash (empty: the
    // factory image of the saved version, not materialised until needed).
    bool saveFailureSaid = false;
    bool bootLoader = false;
    bool bootLoaderAtPowerOn = false;
    bool stayInBootLoader = false;
    std::vector<std::uint8_t> flashImage;
    std::uint32_t writeAddress = 0;
    int corruptBlocks = 0;

private:
    std::mt19937 m_random;
    std::normal_distribution<double> m_normal{0.0, 1.0};
};

}  // namespace sim
