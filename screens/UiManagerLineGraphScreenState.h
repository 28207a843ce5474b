#pragma once
// "LineGraph": the reading over time, with a time span of 20 s, 1 minute or
// 4 minutes, the zoom rate and the "Reset" key of the chart screens.

#include "screens/UiManagerChartScreenState.h"

class UiManagerLineGraphScreenState : public UiManagerChartScreenState {
public:
    explicit UiManagerLineGraphScreenState(UiManager& manager);

    void show() override;
    // Marks, zoom rate and time span start again; the trace is cleared.
    void resetGraph() override;

    // Everything the line graph's view shows, for its own screen and the logging one.
    void addScreenParams(std::vector<Ui::ScreenParamValue>& params) override;
    int durationSeconds() const { return m_duration; }

private:
    Ui::Command durationCommand();
    void toggleDuration();

    int m_duration = 20;
};
