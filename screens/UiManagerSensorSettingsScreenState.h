#pragma once
// The sensor settings screen: the connected head's description and every
// setting it offers, as the shared sensor rows; the rows follow the
// module's settings whenever they are read back.

#include <string>

#include "screens/SettingsRows.h"
#include "screens/UiManager.h"

// A power head's name and serial number (and its calibration date when it
// has one); for any other head or none, why it has no settings to show.
std::wstring sensorDescription(UiManagerOutInterface& out);

class UiManagerSensorSettingsScreenState : public UiManager::State {
public:
    explicit UiManagerSensorSettingsScreenState(UiManager& manager);
    void show() override;
    void settingsChanged() override;

private:
    void addRows(std::vector<Ui::ScreenParamValue>& params);

    SettingsRows m_settingsRows;
};
