#pragma once
// The screen that names the calibrations due, instrument first, and goes
// on to the reading screen.

#include <optional>
#include <string>

#include "core/TimeUtil.h"
#include "screens/UiManager.h"

// The due dates that lie strictly before today; the sensor's counts only
// for a power head. A missing date is not due.
struct DueCalibrations {
    DueCalibrations(UiManagerOutInterface& out, const TimeUtil::Date& today);
    bool any() const { return instrument || sensor; }
    // One line for each, the instrument's ending in a line feed.
    std::wstring text() const;

    std::optional<TimeUtil::Date> instrument;
    std::optional<TimeUtil::Date> sensor;
};

class UiManagerCalibrationDueScreenState : public UiManager::State {
public:
    explicit UiManagerCalibrationDueScreenState(UiManager& manager);
    void show() override;
};
