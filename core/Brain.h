#pragma once
// The instrument core. It owns the managers that face the other threads and
// implements the interfaces through which they call back, and the timer
// service. Everything it owns runs on the Brain thread, one message or one
// timer callback at a time.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "core/CChannelsLog.h"
#include "core/LogFile.h"
#include "core/LogSettings.h"
#include "core/LogStart.h"
#include "core/MainLoop.h"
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

class Brain : public AmManagerEventInterface,
              public UiManagerOutInterface,
              public PcCommsManagerOutInterface,
              public PowerManagerOutInterface {
public:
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
    void firmwareError() override {}
    void firmwareUpgradeStarted() override {}
    void settingsReloaded(bool, int) override {}
    void adValueReceived(const FromAmModule::AdResponse&) override {}
    void readingReceived(const AmExposureRecord&) override {}
    void trackReceived(const AmReading&) override {}
    void queriedReadingReceived(double, bool) override {}
    void sensorChanged() override {}
    void filterChanged() override {}
    void rangeChanged() override {}
    void passThroughResponse(const std::string&, const PcRequestOrigin&) override {}
    void pcStreamData(const std::string&) override {}
    void passThroughFailure(const PcRequestOrigin&) override {}
    void showMessage(const std::wstring&) override {}

    // UiManagerOutInterface
    void stopMeasurement() override;
    bool logFolder(std::wstring& folder) override;
    std::uint64_t diskFreeSpace() override;
    std::vector<std::wstring> logFiles() override;
    void stopLogging(std::uint32_t reason) override;
    void reportLogStatus(const CChannelsLog::Status& status) override;
    LogSettings logSettings() override { return m_logSettings; }
    void setLogSettings(const LogSettings& settings) override;
    std::wstring serialNumberText() override;
    std::wstring softwareVersionText() override;

    // Starts a log run in the folder with what was gathered of the sensor and
    // the math chain; false when the file did not open.
    bool openLog(const std::wstring& folder, const LogStart& start);
    // Hands a reading to the running log (its raw value and value after the
    // math functions filled in); readings of other statuses are not logged.
    void logReading(const AmReading& reading);

    // PcCommsManagerOutInterface
    void RestartApplication() override;
    void restartAnalogModule() override;
    void setPcControlMode(bool on) override;
    void setPcStreaming(bool on) override;
    void freezeKeypad(bool on) override;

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

private:
    void pollLog();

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
    [[maybe_unused]] bool m_showTotal = false;
    double m_savedOffset = std::numeric_limits<double>::quiet_NaN();
    PowerManager m_powerManager;
    AmManager m_amManager;
    UiManager m_uiManager;
    PcCommsManager m_pcCommsManager;
    [[maybe_unused]] bool m_usbConnected = false;
    std::unique_ptr<MainLoop> m_loop;
};
