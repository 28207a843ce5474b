#pragma once
// "LogSettings": how a log on the flash drive stops (by hand, after a time,
// after a number of readings) and how often it stores a reading (each, one
// of N, one per interval; the reading itself or the average of its group),
// the name of the next log file and the free space of the drive, above the
// sensor's settings rows. Start stores the choices in the Brain and opens
// the logging screen of the reading screen the measuring mode shows. With
// no drive to log to the screen is not shown: the "LogDiskOnKeyDisconnected"
// overlay says so.

#include <cstdint>
#include <string>
#include <vector>

#include "screens/SettingsRows.h"
#include "screens/UiManager.h"

class UiManagerLogSettingsScreenState : public UiManager::State {
public:
    explicit UiManagerLogSettingsScreenState(UiManager& manager);
    ~UiManagerLogSettingsScreenState() override;

    void show() override;

    // " 512 bytes", " 1KB", " 1.5GB": the free space after "Free space:".
    static std::wstring freeSpaceText(std::uint64_t bytes);

    // The commands (public for tests).
    void selectStopMode(int mode);
    void selectStoreAllReadings(std::uint32_t n);
    void selectStorageRate(int index);
    void setDurationTime();
    void setIntervalTime();
    void setNumberOfReadings();
    // An editor left with Cancel: the values it wrote back go, the accepted ones return.
    void cancelEdit();
    void start();

private:
    // A time the user edits as hours, minutes and seconds, with its parameters.
    struct Clock {
        const wchar_t* format;
        double& hour;
        double& minute;
        double& second;
        const Ui::ScreenParam<Ui::UiString>& text;
        const Ui::ScreenParam<double>& hourParam;
        const Ui::ScreenParam<double>& minuteParam;
        const Ui::ScreenParam<double>& secondParam;
    };
    Clock durationClock();
    Clock intervalClock();
    static void setClock(const Clock& clock, std::uint32_t seconds);
    void addClock(std::vector<Ui::ScreenParamValue>& params, const Clock& clock);
    static std::uint32_t seconds(const Clock& clock);

    void addStopModeParams(std::vector<Ui::ScreenParamValue>& params);
    Ui::UiString storeAllReadingsText() const;
    bool intervalSet() const;

    std::uint32_t m_stopMode = 0;
    std::uint32_t m_storageRate = 0;
    std::uint32_t m_storeAllReadings = 1;
    double m_durationHour = 0;
    double m_durationMinute = 0;
    double m_durationSecond = 0;
    double m_intervalHour = 0;
    double m_intervalMinute = 0;
    double m_intervalSecond = 0;
    double m_numberOfReadings = 0;
    // What the editors last accepted (the editors write every step back).
    std::uint32_t m_acceptedDuration = 0;
    std::uint32_t m_acceptedInterval = 0;
    double m_acceptedReadings = 0;
    std::uint64_t m_diskFreeSpace = 0;
    const Clock m_duration;
    const Clock m_interval;
    SettingsRows m_settingsRows;
};
