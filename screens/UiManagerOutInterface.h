#pragma once
// What the screens ask of the Brain: data and actions, in a fixed order of
// operations. Every call comes from the Brain thread. Whatever reaches into
// the running measurement answers with an empty value (NaN, false, a blank
// record) while none runs, and actions on it then do nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/BeamPosition.h"
#include "logging/CChannelsLog.h"
#include "core/CalculationFunction.h"
#include "logging/LogSettings.h"
#include "core/PowerManager.h"
#include "core/Sample.h"
#include "core/TimeUtil.h"
#include "core/Timer.h"
#include "sensor/AmManager.h"
#include "sensor/AmReading.h"
#include "sensor/DeviceCommands.h"

class UiManagerOutInterface : public virtual TimerInterface {
public:
    using Date = std::optional<TimeUtil::Date>;
    using PositionRecord = BeamPosition;
    using Statistics = CalculationFunction::Statistics;

    // Switches the instrument off.
    virtual void shutDown() = 0;

    // ---- The analog module ----
    virtual const AmManager::ModuleInformation& analogModuleInfo() = 0;
    // The register write, the slow value and raw queries and the fast
    // conversion; the conversion's answer reaches the screen as a sample.
    virtual void selectDiagnosticChannel(std::int32_t slowChannel, std::int32_t fastCode) = 0;
    virtual const AmManager::DiagnosticReadings& diagnosticReading() = 0;
    // The head's current settings (null slots where the head has none).
    virtual const AmManager::SettingsBlock& settings() = 0;
    virtual const AmManager::CalibrationFactorTable& calibrationFactors() = 0;

    // ---- The battery ----
    virtual PowerStatus powerStatus() = 0;

    // ---- "Pulsed Power" pulse length (s) and the power sync frequency (Hz) ----
    virtual double pfpPulseLength() = 0;
    virtual void setPfpPulseLength(double seconds) = 0;
    virtual double powerSyncFrequency() = 0;
    virtual void setPowerSyncFrequency(double hertz) = 0;

    // ---- The battery and the charger ----
    // The board's raw battery reading.
    virtual std::uint32_t batteryPercent() = 0;
    virtual bool isChargerConnected() = 0;
    virtual bool isBatteryStatusZero() = 0;
    // True switches charging off, false on.
    virtual void disableCharger(bool on) = 0;

    // ---- The instrument and the head ----
    virtual std::wstring serialNumberText() = 0;
    virtual std::wstring softwareVersionText() = 0;
    virtual Date instrumentCalibrationDate() = 0;
    virtual Date instrumentCalibrationDueDate() = 0;
    virtual bool isPowerHead() = 0;
    virtual bool isEnergyHead() = 0;
    virtual std::uint32_t headType() = 0;
    virtual std::wstring sensorName() = 0;
    virtual std::wstring sensorSerialNumber() = 0;
    virtual Date sensorCalibrationDate() = 0;
    virtual Date sensorCalibrationDueDate() = 0;

    // ---- Scales and units ----
    // The range's full scale as raw value and through the math functions as value.
    virtual Sample currentRangeScale() = 0;
    virtual Sample rangeScale() = 0;
    virtual Sample rangeScaleAt(std::uint32_t n) = 0;
    virtual bool hasAutoRange() = 0;
    virtual std::wstring readingUnits() = 0;
    // How the readings are shown: 1 dBm, 2 the exposure modes, 3 scale
    // factor, 4 reference, 5 density, 0 plain.
    virtual std::uint32_t activeFunction() = 0;

    // ---- The measurement ----
    // A new math chain and the analog module's stream (the reading screens
    // pass 1); its end drops the chain and stops the stream.
    virtual void startMeasurement(std::uint32_t arg) = 0;
    virtual void stopMeasurement() = 0;
    virtual Sample latestSample() = 0;
    virtual Sample processedReading() = 0;
    virtual double frequency() = 0;
    virtual bool isEnergyReady() = 0;

    // ---- The beam position ----
    virtual DeviceCommand::Bi2Result positionFeatures() = 0;
    virtual DeviceCommand::TwoReals positionScale() = 0;
    virtual bool hasPosition() = 0;
    virtual DeviceCommand::TwoReals latestPosition() = 0;
    virtual PositionRecord positionReading() = 0;

    // ---- The math functions ----
    virtual bool isAverageAllowed() = 0;
    virtual double offset() = 0;
    virtual void applyOffset() = 0;
    virtual void clearOffset() = 0;
    virtual bool isFixedOffsetAllowed() = 0;
    virtual double fixedOffset() = 0;
    virtual void setFixedOffset(double x) = 0;
    virtual void applyFixedOffset() = 0;
    virtual void clearFixedOffset() = 0;
    virtual bool isScaleFactorAllowed() = 0;
    virtual double scaleFactor() = 0;
    // NaN clears the factor.
    virtual void setScaleFactor(double x) = 0;
    virtual bool isReferenceAllowed() = 0;
    virtual void setReference(double x) = 0;
    virtual void applyReference() = 0;
    virtual void clearReference() = 0;
    virtual double reference() = 0;
    virtual bool isDensityAllowed() = 0;
    virtual void setDensity(const DensityShape& shape) = 0;
    virtual DensityShape density() = 0;
    virtual double dbOffset() = 0;
    // Only while the readings are shown in dBm.
    virtual void setDbOffset(double x) = 0;
    virtual void applyDbOffset() = 0;
    virtual void clearDbOffset() = 0;

    // ---- Zeroing of the head; the zeroing state is the Brain's ----
    virtual void startZeroing() = 0;
    virtual void setRs232BaudRate(std::uint32_t baud) = 0;
    virtual void abortZeroing() = 0;
    virtual void abortZeroingIfRunning() = 0;
    virtual void zeroingCompleted() = 0;
    virtual void zeroingFailed() = 0;
    virtual void saveZeroing() = 0;
    virtual DeviceCommand::ZeroStatus queryZeroing() = 0;

    // ---- An exposure run in the exposure modes: start, pause, and reset
    // of the module's sum (the measurement goes on) ----
    virtual void startExposure() = 0;
    virtual void stopExposure() = 0;
    virtual void resetExposure() = 0;
    virtual bool exposureStatusFlag() = 0;
    virtual AmExposureRecord exposureTotals() = 0;

    // ---- Logging: the stored log settings, the start and end of a log run,
    // the next file name, the names of the log files, their folder (false
    // when there is no drive), the statistics of the readings, the run's
    // status for the screens and the free space of the drive ----
    virtual void setLogSettings(const LogSettings& settings) = 0;
    virtual LogSettings logSettings() = 0;
    virtual bool startLogging() = 0;
    virtual void stopLogging(std::uint32_t reason) = 0;
    virtual bool nextLogFileName(std::wstring& name) = 0;
    virtual std::vector<std::wstring> logFiles() = 0;
    virtual bool logFolder(std::wstring& folder) = 0;
    virtual Statistics statistics() = 0;
    virtual void resetStatistics() = 0;
    virtual void reportLogStatus(const CChannelsLog::Status& status) = 0;
    // The numeric screen's total: statistics kept while it is shown.
    virtual void setShowTotal(bool on) = 0;
    virtual std::uint64_t diskFreeSpace() = 0;
};
