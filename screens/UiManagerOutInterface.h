#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/CChannelsLog.h"
#include "core/LogSettings.h"
#include "core/Timer.h"
#include "sensor/AmManager.h"

// What the screens ask of the Brain.
class UiManagerOutInterface : public virtual TimerInterface {
public:
    // The analog module's current settings (null slots where the head has none).
    virtual const AmManager::SettingsBlock& settings() = 0;

    // A measurement: a new math chain and the analog module's stream (the
    // reading screens pass 1); its end drops the chain and stops the stream.
    virtual void startMeasurement(std::uint32_t arg) = 0;
    virtual void stopMeasurement() = 0;
    // An exposure run in the exposure modes: start, pause, and reset (which
    // also ends the measurement).
    virtual void startExposure() = 0;
    virtual void stopExposure() = 0;
    virtual void resetExposure() = 0;

    // Zeroing of the head; the zeroing state is the Brain's.
    virtual void startZeroing() = 0;
    virtual void abortZeroing() = 0;
    virtual void abortZeroingIfRunning() = 0;
    virtual void zeroingCompleted() = 0;
    virtual void zeroingFailed() = 0;
    virtual void saveZeroing() = 0;
    virtual DeviceCommand::ZeroStatus queryZeroing() = 0;

    // Logging: the folder of the log files (false when there is no drive),
    // the free space of the drive, the names of the log files, the next
    // file name, the start and end of a log run, its status for the screens
    // and the stored log settings.
    virtual bool logFolder(std::wstring& folder) = 0;
    virtual std::uint64_t diskFreeSpace() = 0;
    virtual std::vector<std::wstring> logFiles() = 0;
    virtual bool nextLogFileName(std::wstring& name) = 0;
    virtual bool startLogging() = 0;
    virtual void stopLogging(std::uint32_t reason) = 0;
    virtual void reportLogStatus(const CChannelsLog::Status& status) = 0;
    virtual LogSettings logSettings() = 0;
    virtual void setLogSettings(const LogSettings& settings) = 0;

    virtual std::wstring serialNumberText() = 0;
    virtual std::wstring softwareVersionText() = 0;
};
