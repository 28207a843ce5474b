#pragma once
// The settings rows that several screens share (the sensor's settings, the
// language, the RS232 rate, the date and time, the reading levels...): each
// builder appends a row's parameters, the selection commands carry out the
// choice, and the variables behind the written-back parameters live here.
// A state that shows such rows holds one; everything runs on the Brain thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Timer.h"
#include "screens/UiManager.h"

class Setting;

class SettingsRows {
public:
    explicit SettingsRows(UiManager::State& owner);

    // One setting's row: the current choice's text, a command per choice
    // from `first` on, and the current index counted from `first`.
    void addSettingRows(std::vector<Ui::ScreenParamValue>& params, Setting* setting,
                        const Ui::ScreenParam<Ui::UiString>& valueName,
                        const Ui::ScreenParam<std::vector<Ui::Command>>& commandsName,
                        const Ui::ScreenParam<double>& indexName, std::uint32_t first);
    void addLanguageRows(std::vector<Ui::ScreenParamValue>& params, std::function<void()> onLanguageChanged);
    void addBaudRateRows(std::vector<Ui::ScreenParamValue>& params);
    void addShowSettingRows(std::vector<Ui::ScreenParamValue>& params);
    void addReadingLevelRows(std::vector<Ui::ScreenParamValue>& params);
    // The display's brightness: the levels the Power key steps through.
    void addBacklightRows(std::vector<Ui::ScreenParamValue>& params);
    void addDateTimeRows(std::vector<Ui::ScreenParamValue>& params);
    void addLineFrequencyRows(std::vector<Ui::ScreenParamValue>& params);
    void addAnalogOutputRows(std::vector<Ui::ScreenParamValue>& params);
    // The rows of the sensor's settings; skipAutomaticRanges leaves the
    // automatic entries out of the range list (calibration screens).
    void addSensorRows(std::vector<Ui::ScreenParamValue>& params, bool skipAutomaticRanges);
    void addHelpTexts(std::vector<Ui::ScreenParamValue>& params);

    // The mode's name in the current language ("Mode n" for a code the
    // table lacks).
    static std::wstring measuringModeName(std::uint32_t code);

    // The commands and change callbacks of the rows (public for tests).
    void selectLanguage(std::uint32_t code);
    void selectBaudRate(std::size_t index);
    void selectShowSetting(std::size_t index);
    void selectReadingLevelDisplay(std::size_t index);
    void selectBacklight(std::size_t index);
    void setReadingLevels();
    void setDateTime();
    void refreshDateTime();
    void modifyWavelength();
    void laserIndexChanged();
    void modifyWavelengthChanged();
    void setPulseLength();
    void cancelPulseLength();
    void pulseLengthChanged();
    void setSyncFrequency();
    void cancelSyncFrequency();
    void syncFrequencyChanged();

    bool isLaserIndexSelectable();
    bool isModifyWavelengthValid();
    bool isPulseLengthValid() const;
    bool isSyncFrequencyValid() const;

    // The edited values, as the UI wrote them back.
    struct Edits {
        double month = 0, day = 1, year = 2000, hour = 0, minute = 0;
        double low = 30, medium = 60, high = 90;
        double laserIndex = 0;
        double modifyWavelength = 0;  // 0 (clears an entry) is always valid
        double pulseWhole = 0, pulseTenths = 0;
        double syncWhole = 0, syncThousandths = 0;
    };
    Edits& edits() { return m_edits; }

private:
    void addDateTimeValues(std::vector<Ui::ScreenParamValue>& params);
    void addReadingLevelValues(std::vector<Ui::ScreenParamValue>& params);
    void addPulseLengthValues(std::vector<Ui::ScreenParamValue>& params);
    void addSyncFrequencyValues(std::vector<Ui::ScreenParamValue>& params);
    void send(std::vector<Ui::ScreenParamValue> params);
    std::uint32_t command(std::function<void()> callback);

    std::function<void()> m_languageChanged;
    Timer m_minuteTimer;
    Edits m_edits;
    UiManager::State& m_owner;
};
