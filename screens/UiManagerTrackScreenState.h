#pragma once
// The base of the beam-position screens (position, absolute position,
// stability): the millimetre texts of positions and the X/Y scale of the
// position element, taken from the sensor's extent.

#include <string>
#include <vector>

#include "screens/UiManagerMeasurementScreenState.h"

class UiManagerTrackScreenState : public UiManagerMeasurementScreenState {
public:
    explicit UiManagerTrackScreenState(UiManager& manager) : UiManagerMeasurementScreenState(manager, false) {}

    // Two decimals; with sign, "+" or the minus sign U+2212 before |v|.
    static std::wstring numberText(bool sign, double v);
    // "---   " for a value that is not finite, else numberText and "mm" with unit.
    static std::wstring positionText(bool sign, double v, bool unit);
    // numberText without sign and without trailing zeros: 5.00 gives "5", 2.50 "2.5".
    static std::wstring axisLabel(double v);

    // The common parameters, then the plot's scale from -extent to +extent
    // on each axis with its labels, and the widest position text.
    void addTrackParams(std::vector<Ui::ScreenParamValue>& params);
};
