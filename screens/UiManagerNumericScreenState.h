#pragma once
// "Statistics": the reading large, with the running statistics of the
// instrument core (maximum, minimum, average, standard deviation, count of
// readings and of over-range readings) and a "Reset" key.

#include <cstdint>
#include <string>

#include "screens/UiManagerMeasurementScreenState.h"

class UiManagerNumericScreenState : public UiManagerMeasurementScreenState {
public:
    explicit UiManagerNumericScreenState(UiManager& manager) : UiManagerMeasurementScreenState(manager, false) {}

    void enter() override;
    void exit() override;
    void show() override;
    void readingUpdated() override;
    void settingsChanged() override;
    void updateReading(std::vector<Ui::ScreenParamValue>& params) override;
    void addScreenParams(std::vector<Ui::ScreenParamValue>& params) override;

    // 999 as "999", 1000 as "1.000k".
    static std::wstring countText(std::int64_t n);

private:
    void updateStatistics();
};
