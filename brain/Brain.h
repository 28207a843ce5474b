#pragma once
// The instrument core. It owns the managers that face the other threads and
// implements the interfaces through which they call back, and the timer
// service. Everything it owns runs on the Brain thread, one message or one
// timer callback at a time.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "brain/BrainCalculations.h"
#include "logging/CChannelsLog.h"
#include "logging/LogFile.h"
#include "logging/LogSettings.h"
#include "logging/LogStart.h"
#include "brain/MainLoop.h"
#include "core/PowerManager.h"
#include "core/PowerManagerOutInterface.h"
#include "core/Timer.h"
#include "core/TimerLists.h"
#include "pclink/PcCommsManager.h"
#include "pclink/PcCommsManagerOutInterface.h"
#include "screens/UiManager.h"
#include "screens/UiManagerOutInterface.h"
#include "sensor/AmManager.h"
#include "sensor/AmManagerEventInterface.h"

// The zeroing state that the screens and the PC link share.
namespace ZeroState {
constexpr std::uint32_t None = 0;
constexpr std::uint32_t Started = 1;
constexpr std::uint32_t AbortRequested = 2;
constexpr std::uint32_t Saved = 3;
constexpr std::uint32_t Completed = 4;
constexpr std::uint32_t Failed = 5;
}  // namespace ZeroState

class Brain : public AmManagerEventInterface,
              public UiManagerOutInterface,
              public PcCommsManagerOutInterface,
              public PowerManagerOutInterface {
public:
    using Calculations = BrainCalculations;

    Brain();
    ~Brain() override;
    Brain(const Brain&) = delete;
    Brain& operator=(const Brain&) = delete;

    // The main loop; returns only when the process is asked to end.
    void run();
    // One wake of the main loop (false once the process is ending).
    bool runOnce() { return m_loop->round(); }

    void resetState();

    // TimerInterface
    void startTimer(std::uint64_t id, std::function<void()> callback, std::uint32_t delayMs, bool periodic,
                    bool deferred) override;
    void stopTimer(std::uint64_t id) override;
    std::uint32_t timeToWaitForNextTimer() { return m_timerLists.timeToWaitForNextTimer(); }
    void fireDueTimers() { m_timerLists.fireDueTimers(); }
    void fireDueDeferredTimers() { m_timerLists.fireDueDeferredTimers(); }

    // AmManagerEventInterface
    void firmwareError() override;
    void firmwareUpgradeStarted() override;
    void settingsReloaded(bool reloaded, int range) override;
    void adValueReceived(const FromAmModule::AdResponse& response) override;
    void readingReceived(const AmExposureRecord& record) override;
    void trackReceived(const AmReading& reading) override;
    void queriedReadingReceived(double value, bool overload) override;
    void sensorChanged() override;
    void filterChanged() override;
    void rangeChanged() override;
    void passThroughResponse(const std::string& reply, const PcRequestOrigin& origin) override;
    void pcStreamData(const std::string& text) override;
    void passThroughFailure(const PcRequestOrigin& origin) override;
    void showMessage(const std::wstring& text) override;

    // UiManagerOutInterface (the operations the PC link shares are with its own)
    void shutDown() override;
    const AmManager::ModuleInformation& analogModuleInfo() override { return m_amManager.hrrlText(); }
    void selectDiagnosticChannel(std::int32_t slowChannel, std::int32_t fastCode) override;
    const AmManager::DiagnosticReadings& diagnosticReading() override { return m_amManager.saSrValues(); }
    const AmManager::SettingsBlock& settings() override { return m_amManager.settings(); }
    const AmManager::CalibrationFactorTable& calibrationFactors() override { return m_amManager.calibrationFactors(); }
    double pfpPulseLength() override;
    void setPfpPulseLength(double seconds) override;
    double powerSyncFrequency() override;
    void setPowerSyncFrequency(double hertz) override;
    bool isChargerConnected() override;
    std::wstring serialNumberText() override;
    std::wstring softwareVersionText() override;
    Date instrumentCalibrationDate() override { return m_amManager.dc0CalibrationDate(); }
    Date instrumentCalibrationDueDate() override { return m_amManager.dc0CalibrationDueDate(); }
    bool isPowerHead() override { return m_amManager.isPowerHead(); }
    bool isEnergyHead() override { return m_amManager.isEnergyHead(); }
    std::wstring sensorName() override { return m_amManager.headName(); }
    std::wstring sensorSerialNumber() override { return m_amManager.headSerialNumber(); }
    Date sensorCalibrationDate() override { return m_amManager.dc1CalibrationDate(); }
    Date sensorCalibrationDueDate() override { return m_amManager.dc1CalibrationDueDate(); }
    Sample currentRangeScale() override;
    Sample rangeScale() override;
    Sample rangeScaleAt(std::uint32_t n) override;
    bool hasAutoRange() override { return m_amManager.hasAutoRange(); }
    std::wstring readingUnits() override { return m_amManager.siText(); }
    std::uint32_t activeFunction() override;
    void startMeasurement(std::uint32_t arg) override;
    void stopMeasurement() override;
    Sample latestSample() override;
    Sample processedReading() override;
    double frequency() override;
    bool isEnergyReady() override;
    DeviceCommand::Bi2Result positionFeatures() override { return m_amManager.btCapabilities(); }
    DeviceCommand::TwoReals positionScale() override { return m_amManager.btDistances(); }
    bool hasPosition() override;
    DeviceCommand::TwoReals latestPosition() override { return m_amManager.qpValues(); }
    PositionRecord positionReading() override;
    bool isAverageAllowed() override;
    double offset() override;
    void applyOffset() override;
    void clearOffset() override;
    bool isFixedOffsetAllowed() override;
    double fixedOffset() override;
    void setFixedOffset(double x) override;
    void applyFixedOffset() override;
    void clearFixedOffset() override;
    bool isScaleFactorAllowed() override { return m_calculations.has_value(); }
    double scaleFactor() override;
    void setScaleFactor(double x) override;
    bool isReferenceAllowed() override;
    void setReference(double x) override;
    void applyReference() override;
    void clearReference() override;
    double reference() override;
    bool isDensityAllowed() override;
    void setDensity(const DensityShape& shape) override;
    DensityShape density() override;
    double dbOffset() override;
    void setDbOffset(double x) override;
    void applyDbOffset() override;
    void clearDbOffset() override;
    void startZeroing() override;
    void setRs232BaudRate(std::uint32_t baud) override { m_pcCommsManager.setBaudRate(baud); }
    void abortZeroing() override;
    void abortZeroingIfRunning() override;
    void zeroingCompleted() override;
    void zeroingFailed() override;
    void saveZeroing() override;
    DeviceCommand::ZeroStatus queryZeroing() override;
    void startExposure() override;
    void stopExposure() override;
    void resetExposure() override;
    bool exposureStatusFlag() override { return m_pcExposureRunning; }
    AmExposureRecord exposureTotals() override;
    void setLogSettings(const LogSettings& settings) override;
    LogSettings logSettings() override { return m_logSettings; }
    bool startLogging() override;
    void stopLogging(std::uint32_t reason) override;
    bool nextLogFileName(std::wstring& name) override;
    std::vector<std::wstring> logFiles() override;
    bool logFolder(std::wstring& folder) override;
    Statistics statistics() override;
    void resetStatistics() override;
    void reportLogStatus(const CChannelsLog::Status& status) override;
    void setShowTotal(bool on) override;
    std::uint64_t diskFreeSpace() override;

    // What a log run starts with: the sensor, the module's settings and the math chain.
    LogStart logStart();
    // Starts a log run in the folder with what was gathered of the sensor and
    // the math chain; false when the file did not open.
    bool openLog(const std::wstring& folder, const LogStart& start);
    // Hands a reading to the running log (its raw value and value after the
    // math functions filled in); readings of other statuses are not logged.
    void logReading(const AmReading& reading);

    // PcCommsManagerOutInterface
    void sendToAnalogModule(const std::string& text, const PcRequestOrigin& origin) override;
    void setPcControlMode(bool on) override;
    void freezeKeypad(bool on) override;
    void setPcStreaming(bool on) override;
    void setContinuousSend(bool on) override;
    void restartAnalogModule() override;
    void RestartApplication() override;
    void guardedAction(bool on) override;
    std::uint32_t batteryPercent() override;
    PowerStatus powerStatus() override;
    bool isBatteryStatusZero() override;
    void disableCharger(bool on) override;
    std::string takeEventText() override;
    std::optional<std::int32_t> reportMeasuringMode(std::int32_t request, std::int32_t mode,
                                                    const PcRequestOrigin& origin) override;
    bool zeroStarted() override;
    std::uint32_t zeroAborted() override;
    std::uint32_t zeroSaved() override;
    std::uint32_t zeroFinished() override;
    void usbConnectionChanged(bool connected) override;
    std::uint32_t headType() override;
    std::uint32_t measuringModeForPc() override;

    // PowerManagerOutInterface
    void powerStatusChanged() override;

    PowerManager& powerManager() { return m_powerManager; }
    AmManager& amManager() { return m_amManager; }
    UiManager& uiManager() { return m_uiManager; }
    PcCommsManager& pcCommsManager() { return m_pcCommsManager; }
    CChannelsLog& log() { return m_log; }
    std::uint32_t zeroState() const { return m_zeroState; }
    bool keypadFrozen() const { return m_keypadFrozen; }
    double savedOffset() const { return m_savedOffset; }
    bool showTotal() const { return m_showTotal; }
    bool usbConnected() const { return m_usbConnected; }
    bool pcExposureRunning() const { return m_pcExposureRunning; }
    // The running measurement; empty while none runs.
    Calculations* calculations() { return m_calculations ? &*m_calculations : nullptr; }

private:
    void pollLog();
    // A new math chain for the running measurement, with the offset that was
    // applied last where the head keeps it in the module.
    void buildCalculations();
    void startEventNotices();
    // The running chain when its readings are in dBm; otherwise null, with a
    // debug line naming the asker when a chain runs.
    CalculationFunction* dbmFunction(const wchar_t* asker);
    // A restart or a change of the screen by the Brain ends a log run; its
    // file is kept.
    void endLogRun();

    TimerLists m_timerLists;
    std::uint32_t m_zeroState = 0;
    bool m_keypadFrozen = false;
    Timer m_eventTimer;
    bool m_sensorChanged = false;
    bool m_filterChanged = false;
    bool m_pcExposureRunning = false;
    LogSettings m_logSettings;
    LogFileInfo m_logFileInfo;
    CChannelsLog m_log;
    Timer m_logTimer;
    bool m_stop = false;
    bool m_showTotal = false;
    std::optional<Calculations> m_calculations;
    double m_savedOffset = std::numeric_limits<double>::quiet_NaN();
    PowerManager m_powerManager;
    AmManager m_amManager;
    UiManager m_uiManager;
    PcCommsManager m_pcCommsManager;
    bool m_usbConnected = false;
    std::uint32_t m_pcStreamTexts = 0;  // for the memory report every 100th text
    std::unique_ptr<MainLoop> m_loop;
};
