/*
 * Carries sensor readings through the math chain m_function to the screen for as long as one
 * measurement runs. The constructor brings the saved math settings back into the chain and decides
 * from the reading kind what drives the refreshes; the destructor saves the settings again. The
 * three reading paths meet in onSample, which filters by status before the chain sees a sample,
 * and the refreshes then notify the UI manager. Changes that make old averages useless go through
 * functionsChanged, which raises a flag that the next refresh, fast or slow, reports and clears.
 */
#include "brain/BrainCalculations.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "brain/Brain.h"
#include "core/ConfigurationManager.h"
#include "core/NumberFormat.h"
#include "platform/Debug.h"
#include "sensor/MeasuringModeValues.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr std::uint64_t staleFrequencyUs = 1'000'000;
// Equal to slowRefreshMs, so at that rate one tick of the chain falls in each interval: an average
// of 3000 ms becomes 6 intervals.
constexpr std::int32_t averageIntervalMs = 500;

// Density shapes as the EEPROM stores them.
constexpr std::uint32_t shapeNone = 0;
constexpr std::uint32_t shapeRectangle = 1;
constexpr std::uint32_t shapeCircle = 2;

// Atomic so that it can be switched from another thread while slowRefresh reads it.
std::atomic<bool> g_traceReadings{false};

Sample scaleRecord(double scale, const CalculationFunction& function) {
    Sample s;
    s.time = 0;
    s.rawValue = scale;
    s.value = function.processedRangeValue(scale);
    s.status = ReadingStatus::Valid;
    return s;
}

}  // namespace

void BrainCalculations::traceReadings(bool on) { g_traceReadings = on; }

// The reading kind and the averaging are looked at only here, so new sensor settings need a new
// object; Brain::settingsReloaded builds one for that reason.
BrainCalculations::BrainCalculations(Brain& brain)
    : m_brain(brain), m_fastTimer(brain), m_slowTimer(brain) {
    // NaN stands for "no record yet", the same mark resetExposure leaves.
    m_exposure.value = NaN;
    AmManager& am = m_brain.amManager();
    const int kind = am.readingKind();
    restoreSettings();
    m_function.setDbm(am.isDbmRange());
    m_function.setStatisticsOn(m_brain.showTotal());

    const int mode = static_cast<int>(am.measuringMode());
    const int head = static_cast<int>(am.headType());
    // The module's averaging period; a negative one from a confused module counts as none.
    const std::int32_t average =
        CalculationFunction::averageStatus(mode, head) == 1 ? std::max(am.currentAverage(), 0) : 0;
    switch (kind) {
    // No timer runs for this kind: onSample calls both refreshes itself, so the chain ticks once
    // per reading.
    case 0:
        m_function.setAverageIntervals(0);
        m_refreshOnReading = true;
        m_state = EnergyReady{};
        break;
    // The state stays empty here, so frequency() gives NaN and isEnergyReady() gives false.
    case 1:
        m_fastTimer.start([this] { fastRefresh(); }, fastRefreshMs, true);
        // Without an average setting the readings are still averaged over one interval.
        m_function.setAverageIntervals(average == 0 ? 1 : average / averageIntervalMs);
        m_slowTimer.start([this] { slowRefresh(); }, slowRefreshMs, true);
        break;
    default:
        m_fastTimer.start([this] { fastRefresh(); }, fastRefreshMs, true);
        if (average == 0) {
            m_slowTimer.start([this] { slowRefresh(); }, quickSlowRefreshMs, true);
        } else {
            m_function.setAverageIntervals(average / averageIntervalMs);
            m_slowTimer.start([this] { slowRefresh(); }, slowRefreshMs, true);
        }
        m_state = Frequency{};
        // Ranges in another unit than the readings say nothing of their
        // size: the scale then follows the readings.
        if (am.rangeValueText().unit != am.siText()) {
            // Exponent 0 means a scale of 3 in the readings' unit. It is only a start: a fast
            // refresh with a valid sample moves it to fit.
            if (!m_autoScaleExponent) m_autoScaleExponent = 0;
        } else {
            m_autoScaleExponent.reset();
        }
        break;
    }
}

BrainCalculations::~BrainCalculations() {
    // The values are read from the chain and the sensor manager, so this has to happen while both
    // still exist.
    saveSettings();
    m_autoScaleExponent.reset();
    // The timer callbacks hold this object's address and must not outlive it.
    m_slowTimer.stop();
    m_fastTimer.stop();
}

// ---- The math settings in the EEPROM ------------------------------------------
// They are kept for the measuring mode they were set in: a value saved in
// one mode is not brought back in another.

void BrainCalculations::restoreSettings() {
    AmManager& am = m_brain.amManager();
    // Read before the current mode overwrites it below. In the other order both modes would always
    // be equal, and an offset or reference from another mode would pass the checks.
    const int savedMode = static_cast<int>(ConfigurationManager::mathMeasuringMode());
    const int mode = static_cast<int>(am.measuringMode());
    ConfigurationManager::setMathMeasuringMode(static_cast<std::uint32_t>(mode));
    const int head = static_cast<int>(am.headType());
    const bool dbm = am.isDbmRange();
    if (CalculationFunction::fixedOffsetStatus(mode, savedMode, head) == 1)
        m_function.setFixedOffset(ConfigurationManager::fixedOffset());
    // Restored whatever the mode, unlike the fixed offset and the reference.
    m_function.setScaleFactor(ConfigurationManager::scaleFactor());
    if (CalculationFunction::referenceStatus(mode, savedMode, dbm) == 1)
        m_function.setReference(ConfigurationManager::referenceValue());
    if (CalculationFunction::densityStatus(mode, dbm) == 1) {
        switch (ConfigurationManager::densityShape()) {
        case shapeRectangle:
            m_function.setDensity(
                Density::Rectangle{ConfigurationManager::densitySide1(), ConfigurationManager::densitySide2()});
            break;
        case shapeCircle:
            m_function.setDensity(Density::Circle{ConfigurationManager::densityDiameter()});
            break;
        // No shape, or a number that is not known here, leaves the chain's density as it was.
        default:
            break;
        }
    }
}

void BrainCalculations::saveSettings() {
    AmManager& am = m_brain.amManager();
    const int mode = static_cast<int>(am.measuringMode());
    const int head = static_cast<int>(am.headType());
    const bool dbm = am.isDbmRange();
    // The current mode is passed twice because the chain's values belong to it; there is no older
    // mode to compare with.
    if (CalculationFunction::fixedOffsetStatus(mode, mode, head) != 0)
        ConfigurationManager::setFixedOffset(m_function.fixedOffset());
    ConfigurationManager::setScaleFactor(m_function.scaleFactor());
    if (CalculationFunction::referenceStatus(mode, mode, dbm) != 0)
        ConfigurationManager::setReferenceValue(m_function.reference());
    if (CalculationFunction::densityStatus(mode, dbm) != 0) {
        const DensityShape density = m_function.density();
        // Stays so when the chain holds neither shape. The sides and the diameter in the EEPROM
        // then keep their old values, which restoreSettings does not read without a matching
        // shape.
        std::uint32_t shape = shapeNone;
        if (const auto* r = std::get_if<Density::Rectangle>(&density)) {
            shape = shapeRectangle;
            ConfigurationManager::setDensitySide1(r->a);
            ConfigurationManager::setDensitySide2(r->b);
        } else if (const auto* c = std::get_if<Density::Circle>(&density)) {
            shape = shapeCircle;
            ConfigurationManager::setDensityDiameter(c->diameter);
        }
        ConfigurationManager::setDensityShape(shape);
    }
}

// ---- Readings -----------------------------------------------------------------

void BrainCalculations::resetExposure() {
    m_exposure = AmExposureRecord();
    m_exposure.value = NaN;
    // The sum starts again: no average over the old run's records.
    m_function.resetAverage();
}

void BrainCalculations::onExposureRecord(const AmExposureRecord& record) {
    // Stored before the notice, so that exposure() already returns the new record when the screen
    // asks.
    m_exposure = record;
    m_brain.uiManager().exposureUpdated();
    onSample(record);
}

void BrainCalculations::onReading(const AmReading& reading) {
    // Flag bit 15 blanks both coordinates and bit 31 only the size; the time is taken in each
    // case. Without a valid position the last one stays and no notice goes out.
    if (reading.positionValid) {
        m_position.x = (reading.flags & (1u << 15)) ? NaN : reading.x;
        m_position.y = (reading.flags & (1u << 15)) ? NaN : reading.y;
        m_position.size = (reading.flags & (1u << 31)) ? NaN : reading.size;
        m_position.time = reading.time;
        m_brain.uiManager().positionUpdated();
    }
    onSample(reading);
}

void BrainCalculations::onQueriedReading(const Sample& sample) { onSample(sample); }

void BrainCalculations::onSample(const Sample& sample) {
    // Counts every sample, also those the switch below keeps from the chain. It is cleared only
    // when a trace is printed, so the first trace after switching on covers all samples since this
    // object was made.
    ++m_samplesSinceTrace;
    if (auto* f = std::get_if<Frequency>(&m_state)) {
        // A sample without a finite frequency still counts as an update and leaves the last value
        // standing. Below 0.5 Hz the value becomes 0: 0.4 gives 0, while 0.5 is kept.
        f->updated = true;
        if (std::isfinite(sample.frequency)) f->value = sample.frequency < 0.5 ? 0.0 : sample.frequency;
    } else if (auto* e = std::get_if<EnergyReady>(&m_state)) {
        const bool ready = sample.status == ReadingStatus::Waiting;
        // Samples come far more often than the state changes, so the screen hears only of a
        // change.
        if (ready != e->ready) {
            e->ready = ready;
            m_brain.uiManager().energyReadyUpdated();
        }
    }

    // Only a valid sample reaches the chain unchanged. Summing and the overload statuses go in
    // with NaN or infinity in place of the measured numbers, so these are not taken for a result.
    // Other statuses, Waiting among them, are not passed on, and the chain keeps its latest
    // sample.
    switch (sample.status) {
    case ReadingStatus::Valid:
        m_function.onSample(sample);
        break;
    case ReadingStatus::Summing:
        m_function.onSample(Sample{sample.time, NaN, NaN, ReadingStatus::Summing, NaN});
        break;
    case ReadingStatus::Over:
    case ReadingStatus::OverLower:
    case ReadingStatus::Saturated:
    case ReadingStatus::PeakOver:
    case ReadingStatus::EnergyOver:
        m_function.onSample(Sample{sample.time, NaN, infinity, sample.status, NaN});
        break;
    default:
        break;
    }

    // Comes after the chain has taken the sample, so that the screen shows this reading and not
    // the one before.
    if (m_refreshOnReading) {
        fastRefresh();
        slowRefresh();
    }
}

// ---- Refreshes ----------------------------------------------------------------

void BrainCalculations::fastRefresh() {
    const Sample s = m_function.latestSample();
    // Done before the flag is tested: a scale step raises m_functionsChanged, and this same
    // refresh then reports it ahead of the new sample.
    if (s.status == ReadingStatus::Valid) followAutoScale(s.rawValue);
    UiManager& ui = m_brain.uiManager();
    if (m_functionsChanged) {
        // Cleared before the call, so a change made during the notice is kept for the next
        // refresh.
        m_functionsChanged = false;
        ui.calculationsChanged();
    }
    ui.sampleReceived();
    if (auto* f = std::get_if<Frequency>(&m_state)) {
        const std::uint64_t now = m_clock.microseconds();
        // The time is that of the refresh which noticed the update, not of the sample. With
        // lastUpdate at 5,000,000 and nothing since, the value holds up to 6,000,000 and turns to
        // NaN at the first refresh after that.
        if (f->updated) {
            f->lastUpdate = now;
            f->updated = false;
        } else if (f->lastUpdate + staleFrequencyUs < now) {
            f->value = NaN;  // no pulse for over a second
        }
        ui.frequencyUpdated();
    }
}

void BrainCalculations::slowRefresh() {
    // The chain ticks first, so that readingUpdated finds the result of this tick.
    m_function.tick();
    UiManager& ui = m_brain.uiManager();
    if (m_functionsChanged) {
        m_functionsChanged = false;
        ui.calculationsChanged();
    }
    ui.readingUpdated();
    if (g_traceReadings) {
        const Sample r = m_function.processedReading();
        platform::debugPrint(L"Processed reading: %s %s status %u (%u readings)\r\n",
                             platform::formatDebug(L"%g", r.value), m_brain.amManager().siText(), r.status,
                             m_samplesSinceTrace);
        m_samplesSinceTrace = 0;
    }
}

void BrainCalculations::refresh() {
    fastRefresh();
    slowRefresh();
}

// The scale steps up to 3 × 10^(k+1) when a reading reaches 3 × 10^k, and
// down only below 2.7 × 10^(k-1), so readings near a step do not make it hop.
void BrainCalculations::followAutoScale(double value) {
    if (!m_autoScaleExponent || !std::isfinite(value)) return;
    // At k = 1 the scale is 30. A reading of 2.8 leaves it there, since it is not below 2.7; 2.6
    // brings it down to 3, and from there it takes a reading of 3 to go up again. The new exponent
    // comes from the reading itself, so one call can cross several decades.
    const auto [up, down] = NumberFormat::prefixExponents(value, 3000, 2700);
    const int k = *m_autoScaleExponent;
    const int next = k <= up ? up : down;
    // Without this return each fast refresh would clear the running average through
    // functionsChanged.
    if (next == k) return;
    // Stored first, because functionsChanged measures the offset against the scale this exponent
    // gives.
    m_autoScaleExponent = next;
    functionsChanged();
}

void BrainCalculations::functionsChanged() {
    // Readings taken under the old functions or scale must not be averaged with the new ones.
    m_function.resetAverage();
    // NaN means no offset. The sign does not matter and the limit itself still fits: at a scale of
    // 3, offsets of 5 and -5 are dropped and 3 stays.
    const double offset = m_function.offset();
    // An offset beyond the scale no longer fits the readings. The module
    // keeps its own: the instrument's readings never pass through it.
    if (std::isfinite(offset) && std::fabs(offset) > currentRangeScale().rawValue) m_function.setOffset(NaN);
    m_functionsChanged = true;
}

// ---- The math functions -------------------------------------------------------

void BrainCalculations::applyOffset(double x) {
    // Infinity takes the same path as NaN. The offset must be in the chain on return, since
    // Brain::buildCalculations reads it back to send it to the module.
    if (std::isfinite(x))
        m_function.setOffset(x);
    else
        m_function.applyOffset();
    refresh();
}

void BrainCalculations::clearOffset() {
    m_function.setOffset(NaN);
    // The module may hold an offset of its own, which would otherwise remain after the chain's is
    // gone.
    m_brain.amManager().clearSo();
    refresh();
}

void BrainCalculations::clearFixedOffset() {
    m_function.setFixedOffset(NaN);
    refresh();
    // The flag is raised after the refresh, so calculationsChanged goes out with the next one.
    functionsChanged();
}

void BrainCalculations::clearReference() {
    m_function.setReference(NaN);
    refresh();
    functionsChanged();
}

void BrainCalculations::clearDbOffset() {
    // There is a dB offset only while the readings are shown in dBm.
    if (m_function.isDbmOn()) m_function.setDbOffset(NaN);
    refresh();
}

void BrainCalculations::setDensity(const DensityShape& shape) {
    m_function.setDensity(shape);
    // No refresh is forced here; the new density shows at the next regular one.
    functionsChanged();
}

// ---- Scales and the latest values ---------------------------------------------

double BrainCalculations::rangeValue() const { return m_brain.amManager().rangeValueText().value; }

Sample BrainCalculations::currentRangeScale() const {
    // The automatic scale takes precedence over the module's range. For k = -2 it is 0.00001 ×
    // 3000 = 0.03.
    const double scale =
        m_autoScaleExponent ? std::pow(10.0, *m_autoScaleExponent - 3) * 3000.0 : rangeValue();
    return scaleRecord(scale, m_function);
}

// Takes the module's range even while an automatic scale is in use.
Sample BrainCalculations::rangeScale() const { return scaleRecord(m_brain.amManager().rangeText().value, m_function); }

// The module's list ends with the smallest range; that is the one asked for.
Sample BrainCalculations::rangeScaleAt(std::uint32_t) const {
    return scaleRecord(m_brain.amManager().rangeTextAt().value, m_function);
}

Sample BrainCalculations::latestSample() const {
    // A copy is marked, not the chain's own sample. fastRefresh asks the chain directly and still
    // sees such a reading as valid, which lets the automatic scale follow it.
    Sample s = m_function.latestSample();
    if (s.status != ReadingStatus::Valid || m_function.isDbmOn()) return s;
    const AmManager& am = m_brain.amManager();
    // Exposure sums grow past any range by nature.
    if (MeasuringModeValues::isExposureMode(am.measuringMode())) return s;
    // A reading equal to the limit is still in range. With an automatic scale and no auto range
    // neither test applies, and the sample stays valid at any size.
    if ((am.isAutoRange() && s.rawValue > am.rangeText().value) ||
        (!m_autoScaleExponent && s.rawValue > rangeValue()))
        s.status = ReadingStatus::OverRange;
    return s;
}

double BrainCalculations::frequency() const {
    const auto* f = std::get_if<Frequency>(&m_state);
    // NaN covers both a measurement without frequency and a frequency not known at present.
    return f ? f->value : NaN;
}

bool BrainCalculations::isEnergyReady() const {
    const auto* e = std::get_if<EnergyReady>(&m_state);
    return e && e->ready;
}
