#pragma once
// The reading as a bar on the range scale ("BarChart" with the full
// feature set, "VTBarChart" with the basic one).

#include "screens/UiManagerMeasurementScreenState.h"

class UiManagerBargraphScreenState : public UiManagerMeasurementScreenState {
public:
    explicit UiManagerBargraphScreenState(UiManager& manager) : UiManagerMeasurementScreenState(manager, false) {}

    void show() override;
    void resetGraph() override;
};
