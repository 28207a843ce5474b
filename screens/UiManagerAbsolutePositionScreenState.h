#pragma once
// The beam's position relative to the sensor's own reference
// ("AbsolutePosition" with the full feature set, "VTAbsolutePosition" with
// the basic one), with a display zoom of 1, 3 or 10 times and persistence.

#include <cstdint>

#include "screens/UiManagerTrackScreenState.h"

class UiManagerAbsolutePositionScreenState : public UiManagerTrackScreenState {
public:
    struct ZoomStep {
        double factor;
        std::uint16_t caption;  // string id
    };
    static const ZoomStep zoomSteps[3];

    explicit UiManagerAbsolutePositionScreenState(UiManager& manager);

    void show() override;
    void addScreenParams(std::vector<Ui::ScreenParamValue>& params) override;
    void readingUpdated() override;
    void positionUpdated() override;
    void calculationsChanged() override;
    // The reading parameters, with this screen's zoom key in place of the reading zoom.
    void updateReading(std::vector<Ui::ScreenParamValue>& params) override;

private:
    Ui::Command positionZoomCommand() const;
    Ui::Command persistCommand() const;
    std::pair<double, double> relativePosition();

    std::uint32_t m_zoomIndex = 0;
    std::uint32_t m_zoomCommandId;
    bool m_persistence = false;
    std::uint32_t m_persistCommandId;
};
