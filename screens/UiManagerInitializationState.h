#pragma once
// The screen from start-up (and after PC control or a restart of the
// analog module) until the module's settings are in; it shows the
// firmware check's messages meanwhile, then the calibration-due screen when
// a calibration is due, else the reading screen.

#include "screens/UiManager.h"

class UiManagerInitializationState : public UiManager::State {
public:
    explicit UiManagerInitializationState(UiManager& manager);
    void show() override;
    void settingsChanged() override;
    void showMessage(const std::wstring& text) override;
};
