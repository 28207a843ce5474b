#pragma once
// The reading on an analogue needle ("Needle" with the full feature set,
// "VTNeedle" with the basic one), with a "Persist" key: while it is on, the
// needle leaves traces and the screen shows the lowest and highest reading
// since it was switched on or the scale last changed.

#include <limits>

#include "screens/UiManagerMeasurementScreenState.h"

class UiManagerNeedleScreenState : public UiManagerMeasurementScreenState {
public:
    explicit UiManagerNeedleScreenState(UiManager& manager) : UiManagerMeasurementScreenState(manager, false) {}

    void show() override;
    void sampleReceived() override;
    void updateScale() override;

    // Everything the needle's view shows, for its own screen and the logging one.
    void addScreenParams(std::vector<Ui::ScreenParamValue>& params) override;
    bool persistence() const { return m_persistence; }

private:
    Ui::Command persistCommand();
    // The dial's labels as the scale texts show them, made without the Brain.
    Ui::NumberFormatter labelFormatter();
    // "ReadingMin" and "ReadingMax": digits only; empty while there is no mark.
    std::wstring markText(double value);
    void sendMinMax();

    bool m_persistence = false;
    double m_readingMin = std::numeric_limits<double>::quiet_NaN();
    double m_readingMax = std::numeric_limits<double>::quiet_NaN();
};
