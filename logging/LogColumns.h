#pragma once
// The reading columns of a log run: for each reading it decides, by the log
// settings, whether the reading gets a line, what its value columns say,
// whether the run has reached its end, and how far the run has come.
// Used by the data logger's writer thread only.

#include <cstdint>
#include <string>

#include "core/Clock.h"
#include "logging/LogSettings.h"
#include "sensor/AmReading.h"

class LogColumns {
public:
    enum Result : std::uint32_t { running = 1, stopConditionMet = 2 };

    LogColumns();

    // Takes the settings of a run; their start-time link is set already.
    void begin(const LogSettings& settings);
    // Appends the columns of the reading (or nothing, when sampling skips it).
    Result write(std::string& text, const AmReading& reading, bool functionsFlag);
    // Progress of the run, 0..100.
    std::uint32_t percent();

private:
    bool stopMet(const AmReading& reading) const;
    void writeBySampling(std::string& text, const AmReading& reading, bool functionsFlag);
    // True when the sampling grid of storePerInterval is due, and advances it.
    bool intervalDue(std::uint64_t t);
    void writeColumns(std::string& text, const AmReading& reading, bool functionsFlag) const;
    void writePendingAverage(std::string& text, bool functionsFlag);
    AmReading averageRecord(const AmReading& reading) const;
    std::uint64_t startMs() const;

    Clock m_clock;
    LogSettings m_settings;
    std::string m_over[2];
    std::string m_missed[2];
    std::string m_none[2];
};
