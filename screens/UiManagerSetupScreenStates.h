#pragma once
// The set-up screens of the instrument itself: the instrument settings
// (RS232 rate, language, line frequency, analog output, date and time), the
// display settings (graph type, the settings panel, reading levels, the
// backlight), and the reduced set-up screen that the basic feature set shows
// in their place, with the sensor's settings on the same screen. A language
// chosen on a screen shows the whole screen again in that language.

#include <string>
#include <vector>

#include "screens/GraphTypeSelector.h"
#include "screens/SettingsRows.h"
#include "screens/UiManager.h"

// The edition, software version and serial number, then the calibration
// date when the instrument has one; `lineFeeds` after the first line.
std::wstring instrumentDescription(UiManagerOutInterface& out, int lineFeeds);

class UiManagerInstrumentSettingsScreenState : public UiManager::State {
public:
    explicit UiManagerInstrumentSettingsScreenState(UiManager& manager);
    void show() override;
    void settingsChanged() override;

private:
    void addRows(std::vector<Ui::ScreenParamValue>& params);

    SettingsRows m_settingsRows;
};

class UiManagerDisplaySettingsScreenState : public UiManager::State {
public:
    explicit UiManagerDisplaySettingsScreenState(UiManager& manager);
    void show() override;

private:
    GraphTypeSelector m_graphTypes;
    SettingsRows m_settingsRows;
};

class UiManagerVantorelSetupScreenState : public UiManager::State {
public:
    explicit UiManagerVantorelSetupScreenState(UiManager& manager);
    void show() override;
    void settingsChanged() override;

private:
    void addRows(std::vector<Ui::ScreenParamValue>& params);
    // All rows again under a new sequence: new texts or new settings.
    void showRowsAgain();

    SettingsRows m_settingsRows;
};
