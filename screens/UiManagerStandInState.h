#pragma once
// The state of a screen that is not built yet: it shows the screen's view
// with the status icon, and a reading screen runs the measurement while it
// is shown.

#include "screens/UiManager.h"

class UiManagerStandInState : public UiManager::State {
public:
    UiManagerStandInState(UiManager& manager, std::uint32_t screenCode, Ui::Screen screen);
    void enter() override;
    void exit() override;
    void show() override;

private:
    bool measures() const { return m_code == UiManager::MeasurementScreen; }

    std::uint32_t m_code;
    Ui::Screen m_screen;
};
