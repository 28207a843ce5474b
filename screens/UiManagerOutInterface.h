#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/CChannelsLog.h"
#include "core/LogSettings.h"
#include "core/Timer.h"

// What the screens ask of the Brain.
class UiManagerOutInterface : public virtual TimerInterface {
public:
    // Drops the running measurement and stops the analog module's stream.
    virtual void stopMeasurement() = 0;

    // Logging: the folder of the log files (false when there is no drive),
    // the free space of the drive, the names of the log files, the end of a
    // log run, its status for the screens and the stored log settings.
    virtual bool logFolder(std::wstring& folder) = 0;
    virtual std::uint64_t diskFreeSpace() = 0;
    virtual std::vector<std::wstring> logFiles() = 0;
    virtual void stopLogging(std::uint32_t reason) = 0;
    virtual void reportLogStatus(const CChannelsLog::Status& status) = 0;
    virtual LogSettings logSettings() = 0;
    virtual void setLogSettings(const LogSettings& settings) = 0;

    virtual std::wstring serialNumberText() = 0;
    virtual std::wstring softwareVersionText() = 0;
};
