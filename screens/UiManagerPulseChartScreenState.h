#pragma once
// "PulseChart": one bar per reading, not in time; 10, 20, 50 or 100 bars,
// with the zoom rate and the "Reset" key of the chart screens.

#include "screens/UiManagerChartScreenState.h"

class UiManagerPulseChartScreenState : public UiManagerChartScreenState {
public:
    explicit UiManagerPulseChartScreenState(UiManager& manager);

    void show() override;
    // Marks start again and the bars are cleared; zoom rate and bar count stay.
    void resetGraph() override;

    // Everything the pulse chart's view shows, for its own screen and the logging one.
    void addScreenParams(std::vector<Ui::ScreenParamValue>& params) override;
    int binCount() const { return m_binCount; }

private:
    Ui::Command binCountCommand();
    void toggleBinCount();

    int m_binCount = 50;
};
