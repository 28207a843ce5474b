/*
 * Corrects and normalises incoming readings and keeps a moving average and statistics of them.
 * onSample stores the reading, adds its raw value to the open averaging interval and, when
 * statistics are on, its processed value to the sums. tick closes that interval and updates the
 * average, so the rate of its calls sets the interval length. The average stays in raw units and
 * is processed when read, so a new offset or scale acts on it at once, whereas the statistics keep
 * values as they were processed on arrival.
 */
#include "core/CalculationFunction.h"

#include <cmath>
#include <limits>

#include "core/Failure.h"
#include "core/HeadType.h"
#include "platform/Debug.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

bool isSet(double x) { return !std::isnan(x); }

// Track, Hold and Continuous are kinds of power measurement.
int asPowerMode(int mode) { return mode == 5 || mode == 11 || mode == 12 ? 2 : mode; }

}  // namespace

CalculationFunction::CalculationFunction()
    : m_offset(NaN),
      m_fixedOffset(NaN),
      m_scaleFactor(NaN),
      m_reference(NaN),
      m_dbOffset(NaN),
      m_densityArea(NaN),
      m_average(NaN) {
    resetStatistics();
}

double CalculationFunction::process(double x, bool withOffset) const {
    if (isSet(m_fixedOffset)) x -= m_fixedOffset;
    if (withOffset && isSet(m_offset)) x -= m_offset;
    if (isSet(m_scaleFactor)) x *= m_scaleFactor;
    // This branch returns, so reference and density play no part in dBm. A reading of 0.002 W
    // gives 10 * log10(2), about 3.01 dBm.
    if (m_dBmOn) {
        // Written as a negation so that NaN leaves here too, along with zero and negative values,
        // which have no real logarithm.
        if (!(x > 0)) return -99.99;
        const double d = 10 * std::log10(x * 1000);
        return isSet(m_dbOffset) ? d - m_dbOffset : d;
    }
    if (isSet(m_reference)) x /= m_reference;
    if (isSet(m_densityArea)) x /= m_densityArea;
    return x;
}

Sample CalculationFunction::processedReading() const {
    if (m_averageIntervals == 0) return m_sample;
    Sample s;
    s.time = 0;
    s.rawValue = m_average;
    s.value = processedValue(m_average);
    s.status = m_sample.status;
    s.frequency = NaN;
    return s;
}

void CalculationFunction::onSample(const Sample& sample) {
    m_sample = sample;
    m_sample.rawValue = sample.value;
    m_sample.value = processedValue(sample.value);

    // An infinite or NaN sample would spoil the running sum for good, as it cannot be subtracted
    // out again, so averaging starts over with an empty window.
    if (!std::isfinite(sample.value)) {
        resetAverage();
    } else if (m_averageIntervals != 0 && !m_averageWindow.empty()) {
        m_averageWindow.back().sum += sample.value;
        m_averageWindow.back().count += 1;
    }

    if (m_statisticsOn) m_statistics.add(m_sample.value, sample.status);
}

void CalculationFunction::addToSum(const Interval& interval, int sign) {
    // An interval without samples gives 0 / 0, which is NaN, matches no branch below and adds
    // nothing.
    const double mean = interval.sum / interval.count;
    if (std::isfinite(mean)) {
        m_averageSum.sum += sign * interval.sum;
        m_averageSum.count += sign * static_cast<int>(interval.count);
    } else if (mean == Inf) {
        m_averageSum.positiveInfinities += sign;
    } else if (mean == -Inf) {
        m_averageSum.negativeInfinities += sign;
    }
}

void CalculationFunction::tick() {
    if (m_averageIntervals == 0 || m_averageWindow.empty()) return;
    const Interval newest = m_averageWindow.back();
    addToSum(newest, +1);
    // With two averaged intervals the capacity is three: the third tick adds the third interval
    // and takes out the first, leaving the sum of the last two.
    if (m_averageWindow.full()) addToSum(m_averageWindow.front(), -1);
    // An interval without samples leaves the average at its last value; this also rules out
    // dividing by a zero count.
    if (newest.count != 0) {
        if (m_averageSum.positiveInfinities != 0)
            m_average = Inf;
        else if (m_averageSum.negativeInfinities != 0)
            m_average = -Inf;
        else
            m_average = m_averageSum.sum / m_averageSum.count;
    }
    m_averageWindow.push_back(Interval{});
}

void CalculationFunction::setAverageIntervals(int intervals) {
    CHECK_CONDITION(intervals >= 0);
    m_averageIntervals = intervals >= 0 ? static_cast<std::uint32_t>(intervals) : 0u;
    resetAverage();
}

void CalculationFunction::resetAverage() {
    m_averageSum = AverageSum{};
    m_averageWindow.clear();
    if (m_averageIntervals != 0) {
        // One more than the averaged intervals, because the open interval at the back takes up a
        // place.
        m_averageWindow.set_capacity(m_averageIntervals + 1);
        m_averageWindow.push_back(Interval{});
    }
}

double CalculationFunction::currentReading() const {
    return m_averageIntervals != 0 ? m_average : m_sample.rawValue;
}

// Makes the current reading the zero point. process takes the fixed offset off first, so only the
// rest is stored: a reading of 5 with a fixed offset of 2 gives 3.
void CalculationFunction::applyOffset() {
    const double c = currentReading();
    if (std::isfinite(c))
        m_offset = isSet(m_fixedOffset) ? c - m_fixedOffset : c;
    else
        m_offset = NaN;
}

void CalculationFunction::setFixedOffset(double x) {
    // Negative values pass; magnitudes near zero or from 1e7 up, and NaN, switch the function off.
    m_fixedOffset = std::fabs(x) < 10000000 && std::fabs(x) + x * 0.0001 >= 1e-15 ? x : NaN;
}

void CalculationFunction::applyFixedOffset() {
    const double c = currentReading();
    m_fixedOffset = std::isfinite(c) ? c : NaN;
}

void CalculationFunction::setScaleFactor(double x) {
    // A factor of 1 changes nothing and is stored as off; zero and negative factors are rejected.
    m_scaleFactor = x != 1 && x + x * 0.0001 >= 0.00001 && x < 10000 ? x : NaN;
}

void CalculationFunction::setReference(double x) {
    if (x < 10000000 && x + x * 0.0001 >= 1e-15) {
        // A reference and a density exclude each other. The rejected branch
        // below must not clear the density, or the two would call each
        // other for ever.
        setDensity(std::monostate{});
        // Must follow the call above, which passes through setReference(NaN) and would wipe a
        // value stored earlier.
        m_reference = x;
    } else {
        m_reference = NaN;
    }
}

void CalculationFunction::applyReference() {
    double c = currentReading();
    if (isSet(m_fixedOffset)) c -= m_fixedOffset;
    if (isSet(m_scaleFactor)) c *= m_scaleFactor;
    setReference(c);
}

void CalculationFunction::setDbm(bool on) {
    m_dBmOn = on;
    m_dbOffset = NaN;
}

void CalculationFunction::setDbOffset(double x) {
    CHECK_CONDITION(m_dBmOn);
    m_dbOffset = x;
}

void CalculationFunction::applyDbOffset() {
    CHECK_CONDITION(m_dBmOn);
    double c = currentReading();
    if (isSet(m_fixedOffset)) c -= m_fixedOffset;
    if (isSet(m_offset)) c -= m_offset;
    const double d = 10 * std::log10(c * 1000);
    // For zero or a negative value the logarithm is infinite or NaN, which switches the dB offset
    // off.
    m_dbOffset = std::isfinite(d) ? d : NaN;
}

void CalculationFunction::setDensity(const DensityShape& shape) {
    if (std::holds_alternative<std::monostate>(shape)) {
        setReference(NaN);
        m_density = shape;
        m_densityArea = NaN;
    } else if (auto* c = std::get_if<Density::Circle>(&shape)) {
        if (c->diameter > 0) {
            m_density = shape;
            const double r = c->diameter * 0.5;
            // The factor is pi / 100 and turns mm² into cm²: a diameter of 10 mm gives 25 *
            // 0.0314159, about 0.785 cm².
            m_densityArea = r * r * 0.0314159265359;
        }
    } else if (auto* r = std::get_if<Density::Rectangle>(&shape)) {
        if (r->a > 0 && r->b > 0) {
            m_density = shape;
            m_densityArea = r->b * r->a * 0.01;
        }
    }
}

void CalculationFunction::resetStatistics() { m_statistics.reset(); }

CalculationFunction::Statistics CalculationFunction::statistics() const { return m_statistics.result(); }

void CalculationFunction::StatisticsSums::reset() {
    m_sum = 0;
    m_sumOfSquares = 0;
    m_count = 0;
    // The reversed infinities let the first valid value replace both; while they stand, result
    // reports NaN for the two.
    m_minimum = Inf;
    m_maximum = -Inf;
    m_overrangeCount = 0;
}

void CalculationFunction::StatisticsSums::add(double value, std::uint32_t status) {
    if (status == ReadingStatus::Valid) {
        m_sum += value;
        m_sumOfSquares += value * value;
        m_count += 1;
        if (value < m_minimum) m_minimum = value;
        if (value > m_maximum) m_maximum = value;
    } else if (ReadingStatus::isOverrange(status)) {
        m_overrangeCount += 1;
    }
}

CalculationFunction::Statistics CalculationFunction::StatisticsSums::result() const {
    Statistics s{};
    s.count = m_count;
    s.overrangeCount = m_overrangeCount;
    const double n = static_cast<double>(m_count);
    s.mean = m_sum / n;
    // Divides by n - 1, and fabs catches a difference that rounding pushes below zero. For 1, 2
    // and 3 the sums are 6 and 14, so (14 - 36 / 3) / 2 is 1.
    s.standardDeviation = m_count < 2 ? 0 : std::sqrt(std::fabs(m_sumOfSquares - m_sum * m_sum / n) / (n - 1));
    if (m_maximum >= m_minimum) {
        s.minimum = m_minimum;
        s.maximum = m_maximum;
    } else {
        s.minimum = NaN;
        s.maximum = NaN;
    }
    return s;
}

int CalculationFunction::averageStatus(int mode, int headType) {
    switch (asPowerMode(mode)) {
    case 2: case 7: case 8: case 9: case 13: case 16: return 1;
    case 3: return headType == core::headPyroelectricCp ? 1 : 0;
    case 4: case 10: case 14: return 0;
    default:
        platform::debugPrint(L"CalculationFunction::averageStatus Unknown measurement mode %d\r\n", mode);
        return 0;
    }
}

int CalculationFunction::fixedOffsetStatus(int mode, int savedMode, int headType) {
    if ((headType == core::headPhotodiode && mode == 4) || mode == 10) return 0;
    // Both modes are folded first, so a value saved in mode 2 also applies in modes 5, 11 and 12.
    return asPowerMode(mode) == asPowerMode(savedMode) ? 1 : 2;
}

int CalculationFunction::referenceStatus(int mode, int savedMode, bool dBm) {
    // In dBm process returns before it reaches the reference, which would have no effect.
    if (dBm) return 0;
    switch (asPowerMode(mode)) {
    case 2: case 3: case 7: case 8: case 13: case 14: case 16:
        return asPowerMode(mode) == asPowerMode(savedMode) ? 1 : 2;
    case 4: case 9: case 10: return 0;
    default:
        platform::debugPrint(L"CalculationFunction::referenceStatus Unknown measurement mode %d\r\n", mode);
        return 0;
    }
}

int CalculationFunction::densityStatus(int mode, bool dBm) {
    if (dBm) return 0;
    switch (asPowerMode(mode)) {
    case 2: case 3: case 14: case 16: return 1;
    case 4: case 7: case 8: case 9: case 10: case 13: return 0;
    default:
        platform::debugPrint(L"CalculationFunction::densityStatus Unknown measurement mode %d\r\n", mode);
        return 0;
    }
}
