// The Brain's answers to the screens: the module's and the head's data, the
// pulse length and sync frequency, the battery, the scales, the readings of
// the running measurement and its math functions. Whatever needs the
// running measurement answers with an empty value without one, and its
// actions then do nothing.

#include <cmath>
#include <limits>

#include "brain/Brain.h"
#include "core/Saturate.h"
#include "platform/Debug.h"
#include "sensor/MeasuringModeValues.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The sample handed out without a running measurement.
Sample emptySample() {
    Sample s;
    s.time = 0;
    s.rawValue = 0;
    s.value = 0;
    s.status = 0;
    s.frequency = NaN;
    return s;
}

// A whole number of the module's units for a value the user typed: none
// for NaN, zero, negative or huge values, and none when it truncates to 0,
// which the module would take as no value at all.
std::optional<std::int32_t> moduleUnits(double units) {
    if (!std::isfinite(units) || units < 1.0 || units > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return core::saturatingCast<std::int32_t>(units);
}

// After a math function changed: the screen's values at once, and what
// depends on the functions.
void refreshAll(BrainCalculations& c) {
    c.fastRefresh();
    c.slowRefresh();
    c.functionsChanged();
}

}  // namespace

void Brain::shutDown() { m_powerManager.shutDown(); }

void Brain::selectDiagnosticChannel(std::int32_t slowChannel, std::int32_t fastCode) {
    m_amManager.sendWrSaSrAd(slowChannel, fastCode);
}

// ---- Pulse length and sync frequency -------------------------------------------

double Brain::pfpPulseLength() { return m_amManager.epValue() * 0.001; }

void Brain::setPfpPulseLength(double seconds) {
    const std::optional<std::int32_t> ms = moduleUnits(seconds * 1000.0);
    if (!ms) {
        platform::debugPrint(L"setPfpPulseLength: %f is no pulse length\r\n", seconds);
        return;
    }
    m_amManager.sendEp(*ms);
}

double Brain::powerSyncFrequency() {
    // A module that gave no period has no frequency.
    const std::int32_t period = m_amManager.aapcValue();
    return period > 0 ? 1'000'000.0 / period : NaN;
}

void Brain::setPowerSyncFrequency(double hertz) {
    const std::optional<std::int32_t> periodUs =
        hertz > 0 ? moduleUnits(1'000'000.0 / hertz) : std::nullopt;
    if (!periodUs) {
        platform::debugPrint(L"setPowerSyncFrequency: %f is no sync frequency\r\n", hertz);
        return;
    }
    m_amManager.sendAapc(*periodUs);
}

bool Brain::isChargerConnected() { return m_powerManager.isChargerConnected(); }

// ---- Scales and the display mode ------------------------------------------------

Sample Brain::currentRangeScale() { return m_calculations ? m_calculations->currentRangeScale() : emptySample(); }

Sample Brain::rangeScale() { return m_calculations ? m_calculations->rangeScale() : emptySample(); }

Sample Brain::rangeScaleAt(std::uint32_t n) { return m_calculations ? m_calculations->rangeScaleAt(n) : emptySample(); }

std::uint32_t Brain::activeFunction() {
    if (m_amManager.isDbmRange()) return 1;
    if (MeasuringModeValues::isExposureMode(m_amManager.measuringMode())) return 2;
    if (!m_calculations) return 0;
    const CalculationFunction& f = m_calculations->function();
    if (std::isfinite(f.reference())) return 4;
    if (!std::holds_alternative<std::monostate>(f.density())) return 5;
    if (std::isfinite(f.scaleFactor())) return 3;
    return 0;
}

// ---- Readings of the running measurement ----------------------------------------

Sample Brain::latestSample() { return m_calculations ? m_calculations->latestSample() : emptySample(); }

Sample Brain::processedReading() {
    return m_calculations ? m_calculations->function().processedReading() : emptySample();
}

double Brain::frequency() { return m_calculations ? m_calculations->frequency() : NaN; }

bool Brain::isEnergyReady() { return m_calculations && m_calculations->isEnergyReady(); }

bool Brain::hasPosition() { return std::isfinite(m_amManager.qpValues().first); }

Brain::PositionRecord Brain::positionReading() {
    return m_calculations ? m_calculations->position() : PositionRecord{};
}

AmExposureRecord Brain::exposureTotals() {
    if (m_calculations) return m_calculations->exposure();
    AmExposureRecord none;
    none.value = NaN;
    return none;
}

// ---- The math functions -----------------------------------------------------------

bool Brain::isAverageAllowed() {
    return m_calculations && CalculationFunction::averageStatus(static_cast<int>(m_amManager.measuringMode()),
                                                                static_cast<int>(m_amManager.headType())) != 0;
}

double Brain::offset() { return m_calculations ? m_calculations->function().offset() : NaN; }

void Brain::applyOffset() {
    if (m_calculations) {
        m_calculations->applyOffset(NaN);
        const double applied = m_calculations->function().offset();
        if (std::isfinite(applied)) m_amManager.sendSo(applied);
    }
    // Kept for the next chain of a head that holds its offset in the module.
    m_savedOffset = offset();
}

void Brain::clearOffset() {
    if (m_calculations) m_calculations->clearOffset();
    m_savedOffset = offset();
}

bool Brain::isFixedOffsetAllowed() {
    const int mode = static_cast<int>(m_amManager.measuringMode());
    return m_calculations &&
           CalculationFunction::fixedOffsetStatus(mode, mode, static_cast<int>(m_amManager.headType())) != 0;
}

double Brain::fixedOffset() { return m_calculations ? m_calculations->function().fixedOffset() : NaN; }

void Brain::setFixedOffset(double x) {
    if (!m_calculations) return;
    m_calculations->function().setFixedOffset(x);
    m_calculations->functionsChanged();
}

void Brain::applyFixedOffset() {
    if (!m_calculations) return;
    m_calculations->function().applyFixedOffset();
    refreshAll(*m_calculations);
}

void Brain::clearFixedOffset() {
    if (m_calculations) m_calculations->clearFixedOffset();
}

double Brain::scaleFactor() { return m_calculations ? m_calculations->function().scaleFactor() : NaN; }

void Brain::setScaleFactor(double x) {
    if (!m_calculations) return;
    m_calculations->function().setScaleFactor(x);
    refreshAll(*m_calculations);
}

bool Brain::isReferenceAllowed() {
    if (!m_calculations || !std::holds_alternative<std::monostate>(m_calculations->function().density())) return false;
    const int mode = static_cast<int>(m_amManager.measuringMode());
    return CalculationFunction::referenceStatus(mode, mode, m_amManager.isDbmRange()) != 0;
}

void Brain::setReference(double x) {
    if (!m_calculations) return;
    m_calculations->function().setReference(x);
    refreshAll(*m_calculations);
}

void Brain::applyReference() {
    if (!m_calculations) return;
    m_calculations->function().applyReference();
    refreshAll(*m_calculations);
}

void Brain::clearReference() {
    if (m_calculations) m_calculations->clearReference();
}

double Brain::reference() { return m_calculations ? m_calculations->function().reference() : NaN; }

bool Brain::isDensityAllowed() {
    if (!m_calculations || std::isfinite(m_calculations->function().reference())) return false;
    return CalculationFunction::densityStatus(static_cast<int>(m_amManager.measuringMode()),
                                              m_amManager.isDbmRange()) != 0;
}

void Brain::setDensity(const DensityShape& shape) {
    if (m_calculations) m_calculations->setDensity(shape);
}

DensityShape Brain::density() { return m_calculations ? m_calculations->function().density() : DensityShape{}; }

double Brain::dbOffset() { return m_calculations ? m_calculations->function().dbOffset() : NaN; }

// A dB offset exists only while the readings are shown in dBm; a screen that
// asks for one otherwise is told so in the debug output, and the Brain goes on.
CalculationFunction* Brain::dbmFunction(const wchar_t* asker) {
    if (!m_calculations) return nullptr;
    if (!m_calculations->function().isDbmOn()) {
        platform::debugPrint(L"%s: the readings are not in dBm\r\n", std::wstring(asker));
        return nullptr;
    }
    return &m_calculations->function();
}

void Brain::setDbOffset(double x) {
    if (CalculationFunction* f = dbmFunction(L"setDbOffset")) f->setDbOffset(x);
}

void Brain::applyDbOffset() {
    CalculationFunction* f = dbmFunction(L"applyDbOffset");
    if (!f) return;
    f->applyDbOffset();
    m_calculations->fastRefresh();
    m_calculations->slowRefresh();
}

void Brain::clearDbOffset() {
    if (m_calculations) m_calculations->clearDbOffset();
}

// ---- Statistics ---------------------------------------------------------------------

Brain::Statistics Brain::statistics() {
    return m_calculations ? m_calculations->function().statistics() : CalculationFunction::StatisticsSums().result();
}

void Brain::resetStatistics() {
    if (m_calculations) m_calculations->function().resetStatistics();
}

void Brain::setShowTotal(bool on) {
    m_showTotal = on;
    if (m_calculations) m_calculations->function().setStatisticsOn(on);
}
