#pragma once
// The object of one running measurement (the Brain's Calculations). It owns
// the math chain, restores the chain's settings from the EEPROM when it is
// made and saves them when it ends, takes every reading the sensor link
// reports, keeps the latest beam position, exposure record and pulse
// frequency or energy-ready state, follows the readings with an automatic
// scale, and drives the refresh of the current screen: by two periodic
// timers, or right after each reading for pulse readings, which have none.
// Brain thread only.

#include <cstdint>
#include <limits>
#include <optional>
#include <variant>

#include "core/BeamPosition.h"
#include "core/CalculationFunction.h"
#include "core/Clock.h"
#include "core/Sample.h"
#include "core/Timer.h"
#include "sensor/AmReading.h"

class Brain;

class BrainCalculations {
public:
    struct Frequency {
        double value = std::numeric_limits<double>::quiet_NaN();  // Hz; NaN unknown
        bool updated = false;
        std::uint64_t lastUpdate = 0;  // microseconds
    };
    struct EnergyReady {
        bool ready = false;
    };
    using State = std::variant<std::monostate, Frequency, EnergyReady>;

    using Position = BeamPosition;

    static constexpr std::uint32_t fastRefreshMs = 66;
    static constexpr std::uint32_t slowRefreshMs = 500;
    static constexpr std::uint32_t quickSlowRefreshMs = 200;  // frequency heads without averaging

    explicit BrainCalculations(Brain& brain);
    ~BrainCalculations();
    BrainCalculations(const BrainCalculations&) = delete;
    BrainCalculations& operator=(const BrainCalculations&) = delete;

    // The three reading paths.
    void onExposureRecord(const AmExposureRecord& record);
    void onReading(const AmReading& reading);
    void onQueriedReading(const Sample& sample);
    // The module's exposure sum was cleared: the record starts afresh.
    void resetExposure();

    // The math functions that need more than the chain's own setter.
    void applyOffset(double x);  // NaN: the current reading becomes the offset
    void clearOffset();
    void clearFixedOffset();
    void clearReference();
    void clearDbOffset();
    void setDensity(const DensityShape& shape);
    // After any change of a math function, of the range or of the automatic scale.
    void functionsChanged();

    // Scale records: time 0, the scale as raw value, the scale through the
    // functions (without the offset) as value, status 0.
    Sample currentRangeScale() const;
    Sample rangeScale() const;
    Sample rangeScaleAt(std::uint32_t n) const;

    // The chain's latest sample, a valid one marked over range (status 1)
    // when it exceeds the range.
    Sample latestSample() const;
    double frequency() const;
    bool isEnergyReady() const;
    Position position() const { return m_position; }
    AmExposureRecord exposure() const { return m_exposure; }

    void fastRefresh();
    void slowRefresh();

    CalculationFunction& function() { return m_function; }
    const CalculationFunction& function() const { return m_function; }
    // While present the scale is 3 × 10^k.
    std::optional<int> autoScaleExponent() const { return m_autoScaleExponent; }
    const State& state() const { return m_state; }

    // For tests and the command line: print each processed reading at the
    // slow refresh, with the number of readings since the one before
    // ("Processed reading: 0.0012 W status 0 (5 readings)").
    static void traceReadings(bool on);

private:
    void onSample(const Sample& sample);
    void followAutoScale(double value);
    void restoreSettings();
    void saveSettings();
    void refresh();
    double rangeValue() const;

    Brain& m_brain;
    CalculationFunction m_function;
    Position m_position;
    AmExposureRecord m_exposure;
    State m_state;
    Clock m_clock;
    Timer m_fastTimer;
    Timer m_slowTimer;
    bool m_refreshOnReading = false;
    bool m_functionsChanged = false;
    std::optional<int> m_autoScaleExponent;
    std::uint32_t m_samplesSinceTrace = 0;
};
