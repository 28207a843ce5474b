#pragma once
// What the line graph and the pulse chart screens share: the lowest and
// highest reading since the screen was shown or reset ("MinText",
// "MaxText"), the zoom rate (100%, ±50%, ±10%) with the window it keeps
// around the reading, and the "Reset" key. The window always runs from its
// lower to its upper end, also around a negative reading.

#include <limits>

#include "screens/ScreenParam.h"
#include "screens/UiManagerMeasurementScreenState.h"

class UiManagerChartScreenState : public UiManagerMeasurementScreenState {
public:
    void sampleReceived() override;
    // A new range or zoom shows the whole scale, or, at a zoom rate, the
    // window around the latest sample again.
    void updateScale() override;

    double zoomRate() const { return m_zoomRate; }
    double displayMin() const { return m_displayMin; }
    double displayMax() const { return m_displayMax; }

protected:
    // The screen's own parameters of the shared names.
    struct ChartParams {
        const Ui::ScreenParam<Ui::UiString>& minText;
        const Ui::ScreenParam<Ui::UiString>& maxText;
        const Ui::ScreenParam<Ui::Command>& resetCommand;
        const Ui::ScreenParam<Ui::Command>& zoomRateCommand;
        const Ui::ScreenParam<bool>& resetDisplay;
    };

    UiManagerChartScreenState(UiManager& manager, const ChartParams& names)
        : UiManagerMeasurementScreenState(manager, false), m_names(names) {}

    // Forgets the marks, shows the whole scale and appends the common
    // parameters, "ResetCommand", "ZoomRateCommand", "MinText" and "MaxText".
    void addChartParams(std::vector<Ui::ScreenParamValue>& params);
    // Forgets the marks and resets the element's display.
    void clearMarks(std::vector<Ui::ScreenParamValue>& params);
    // The zoom rate back to 100% and the window to the whole scale.
    void clearZoomRate(std::vector<Ui::ScreenParamValue>& params);
    Ui::Command zoomRateCommand();

private:
    void toggleZoomRate();
    void setWindow(double a, double b, std::vector<Ui::ScreenParamValue>& params);
    // The window at the zoom rate around the latest sample, when it is a number.
    void windowAroundLatest(std::vector<Ui::ScreenParamValue>& params);
    std::wstring markText(double value);

    ChartParams m_names;
    double m_readingMin = std::numeric_limits<double>::quiet_NaN();
    double m_readingMax = std::numeric_limits<double>::quiet_NaN();
    double m_zoomRate = 1.0;
    double m_displayMin = 0.0;
    double m_displayMax = 0.0;
};
