/*
 * Turns readings into the columns of a log line, thinning or averaging them as the settings ask,
 * and tells when the run is complete. begin copies the settings, and that copy then carries the
 * run's counters, sums and grid time, so it comes before the first write. write tests the stop
 * condition, passes the reading through the sampling rules and appends columns to the caller's
 * text. A reading that is not due adds nothing, which is how the log writer knows to drop its
 * line. Nothing here locks: write and percent share that state.
 */
#include "logging/LogColumns.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "logging/LogFileKeys.h"
#include "core/Sample.h"
#include "core/StringUtil.h"

namespace {

constexpr std::uint32_t positionUnknownBit = 1u << 15;
constexpr std::uint32_t sizeUnknownBit = 1u << 31;
// A pulse the module missed: logged as such, not counted.
constexpr std::uint32_t missedStatus = 5;

std::uint64_t milliseconds(std::uint64_t microseconds) { return microseconds / 1000; }

// " d.ddde-XX \t": four significant digits; the blanks alone when the value
// has no such form.
void appendValue(std::string& text, double value) {
    text += ' ';
    // Infinities and NaN leave a blank column, so later columns keep their place. A line of
    // nothing but such blanks is dropped by the log writer.
    if (std::isfinite(value)) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 3);
        if (r.ec == std::errc()) text.append(buf, r.ptr);
    }
    text += " \t";
}

std::string framed(std::wstring_view key) { return "  " + StringUtil::toUtf8(key) + " \t"; }

}  // namespace

// Index 0 fills one column, index 1 two: raw value and value, or x and y.
LogColumns::LogColumns() {
    const std::string over = framed(LogFileKeys::over);
    const std::string missed = framed(LogFileKeys::missed);
    const std::string none = framed(LogFileKeys::none);
    m_over[0] = over;
    m_over[1] = over + over;
    m_missed[0] = missed;
    m_missed[1] = missed + missed;
    m_none[0] = none;
    m_none[1] = none + none;
}

// startTime is copied as a pointer: its target must outlive this object, and may be set later,
// when the first reading arrives.
void LogColumns::begin(const LogSettings& settings) { m_settings = settings; }

std::uint64_t LogColumns::startMs() const {
    return m_settings.startTime ? milliseconds(*m_settings.startTime) : 0;
}

bool LogColumns::stopMet(const AmReading& reading) const {
    switch (m_settings.stopMode) {
    case LogSettings::stopAfterDuration: {
        if (m_settings.firstReadingPending) return false;
        // Both times are cut to milliseconds before subtracting. With a duration of 10, a start at
        // 1,000,999 µs and a reading at 11,000,000 µs give 11000 - 1000 = 10000 ms, so the stop is
        // met.
        const std::uint64_t t = milliseconds(reading.time);
        const std::uint64_t elapsed = t > startMs() ? t - startMs() : 0;
        return elapsed / 1000 >= m_settings.duration;
    }
    case LogSettings::stopAfterReadings:
        // count does not include this reading yet, hence the + 1: with 5 readings wanted and a
        // decimation of 10, the stop falls on the 50th reading, at count 49.
        return m_settings.count + 1 >= std::uint64_t{m_settings.numberOfReadings} * m_settings.decimation();
    default:
        return false;
    }
}

LogColumns::Result LogColumns::write(std::string& text, const AmReading& reading, bool functionsFlag) {
    if (!stopMet(reading)) {
        writeBySampling(text, reading, functionsFlag);
        if (m_settings.stopMode != LogSettings::stopAfterDuration) {
            const std::uint64_t total = std::uint64_t{m_settings.numberOfReadings} * m_settings.decimation();
            m_settings.percent =
                m_settings.stopMode == LogSettings::stopAfterReadings && total != 0
                    ? static_cast<std::uint32_t>(std::min<std::uint64_t>(m_settings.count * 100 / total, 100))
                    : 0;
        }
        return running;
    }
    // The reading that completes a count still belongs to the log; one that reaches the duration
    // lies past the end and is not written.
    if (m_settings.stopMode == LogSettings::stopAfterReadings) writeBySampling(text, reading, functionsFlag);
    writePendingAverage(text, functionsFlag);
    m_settings.percent = 100;
    return stopConditionMet;
}

std::uint32_t LogColumns::percent() {
    // In duration mode progress follows the clock, so it advances even when no readings arrive: 15
    // s of 60 s gives 25. Otherwise write has stored it.
    if (m_settings.stopMode != LogSettings::stopAfterDuration || m_settings.percent >= 100) return m_settings.percent;
    if (m_settings.duration == 0 || m_settings.firstReadingPending || !m_settings.startTime) return 0;
    const std::uint64_t now = m_clock.microseconds();
    const std::uint64_t elapsed = now > *m_settings.startTime ? now - *m_settings.startTime : 0;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(elapsed * 100 / (std::uint64_t{m_settings.duration} * 1'000'000), 100));
}

// nextSampleTime holds the last grid point reached, not the coming one. With an interval of 2
// (step 2000 ms), a grid point of 10000 and t = 14500, the point moves to 14000 and one line is
// due; the next is due from 16000.
bool LogColumns::intervalDue(std::uint64_t t) {
    const std::uint64_t step = std::uint64_t{m_settings.interval} * 1000;
    if (t < m_settings.nextSampleTime) return false;
    const std::uint64_t d = t - m_settings.nextSampleTime;
    if (step == 0) {
        m_settings.nextSampleTime = t;
        return true;
    }
    if (d < step) return false;
    // Whole intervals only, so that the samples stay on the grid.
    m_settings.nextSampleTime += d / step * step;
    return true;
}

void LogColumns::writeBySampling(std::string& text, const AmReading& reading, bool functionsFlag) {
    LogSettings& s = m_settings;
    const std::uint64_t t = milliseconds(reading.time);
    if (s.storeMode == LogSettings::storeEveryReading) {
        s.firstReadingPending = false;
        writeColumns(text, reading, functionsFlag);
        s.count += 1;
        return;
    }
    const std::uint64_t n = s.decimation();
    if (s.storageRate == LogSettings::storeSample) {
        if (s.firstReadingPending) {
            s.firstReadingPending = false;
            // The first reading is written at once and anchors the interval grid.
            s.nextSampleTime = t;
            s.count = 0;
            writeColumns(text, reading, functionsFlag);
        } else if (s.storeMode == LogSettings::storeEveryNth) {
            // With n = 10 this picks counts 10, 20 and so on: the 11th and 21st readings.
            if (s.count % n == 0) writeColumns(text, reading, functionsFlag);
        } else if (s.storeMode == LogSettings::storePerInterval) {
            if (intervalDue(t)) writeColumns(text, reading, functionsFlag);
        }
        s.count += 1;
        return;
    }
    if (s.storageRate == LogSettings::storeAverage) {
        if (s.firstReadingPending) {
            s.firstReadingPending = false;
            s.nextSampleTime = t;
            s.count = 0;
            s.valueSum = 0;
            s.rawSum = 0;
            s.averaged = 0;
            if (reading.status == ReadingStatus::Valid) {
                s.valueSum = reading.value;
                s.rawSum = reading.rawValue;
                s.averaged = 1;
            }
        } else {
            // Only valid readings enter the mean, but the others still count towards the group's
            // length.
            if (reading.status == ReadingStatus::Valid) {
                s.valueSum += reading.value;
                s.rawSum += reading.rawValue;
                s.averaged += 1;
            }
            bool due = false;
            if (s.storeMode == LogSettings::storeEveryNth)
                due = (s.count + 1) % n == 0;
            else if (s.storeMode == LogSettings::storePerInterval)
                due = intervalDue(t);
            if (due) {
                if (s.averaged > 0) {
                    const AmReading record = averageRecord(reading);
                    s.valueSum = 0;
                    s.rawSum = 0;
                    s.averaged = 0;
                    writeColumns(text, record, functionsFlag);
                } else {
                    // A group without a valid reading logs its closing reading, so its status text
                    // shows instead of a mean.
                    writeColumns(text, reading, functionsFlag);
                }
            }
        }
        s.count += 1;
    }
}

AmReading LogColumns::averageRecord(const AmReading& reading) const {
    // Position, size and flags come from the closing reading; only the values are means. averaged
    // must be above 0, which both callers check.
    AmReading record = reading;
    const double scale = 1.0 / static_cast<double>(m_settings.averaged);
    record.value = m_settings.valueSum * scale;
    record.rawValue = m_settings.rawSum * scale;
    record.status = ReadingStatus::Valid;
    return record;
}

void LogColumns::writePendingAverage(std::string& text, bool functionsFlag) {
    const LogSettings& s = m_settings;
    const bool averaging =
        (s.stopMode == LogSettings::stopAfterReadings && s.storeMode == LogSettings::storeEveryNth) ||
        (s.stopMode == LogSettings::stopAfterDuration &&
         (s.storeMode == LogSettings::storeEveryNth || s.storeMode == LogSettings::storePerInterval));
    // If the last reading already closed its group, averaged is 0 and no second mean is written.
    if (!averaging || s.averaged == 0) return;
    AmReading record = averageRecord(AmReading{});
    // No single reading stands behind this mean, so it gets no position columns.
    record.positionValid = false;
    writeColumns(text, record, functionsFlag);
}

void LogColumns::writeColumns(std::string& text, const AmReading& reading, bool functionsFlag) const {
    const int columns = functionsFlag ? 1 : 0;
    switch (reading.status) {
    case ReadingStatus::Valid:
        if (functionsFlag) appendValue(text, reading.rawValue);
        appendValue(text, reading.value);
        break;
    case ReadingStatus::OverRange:
    case ReadingStatus::Over:
    case ReadingStatus::OverLower:
    case ReadingStatus::Saturated:
    case ReadingStatus::Timeout:
    case ReadingStatus::PeakOver:
    case ReadingStatus::EnergyOver:
        text += m_over[columns];
        break;
    case missedStatus:
        text += m_missed[columns];
        break;
    default:
        text += m_none[columns];
        break;
    }
    if (reading.positionValid) {
        if (reading.flags & positionUnknownBit) {
            text += m_none[1];
        } else {
            appendValue(text, reading.x);
            appendValue(text, reading.y);
        }
        if (reading.flags & sizeUnknownBit)
            text += m_none[0];
        else
            appendValue(text, reading.size);
    }
}
