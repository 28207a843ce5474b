#pragma once
// The beam's position and size ("Position" with the full feature set,
// "VTPosition" with the basic one), optionally relative to a centre taken
// from the position at the press of the centre key.

#include <limits>

#include "screens/UiManagerTrackScreenState.h"

class UiManagerPositionScreenState : public UiManagerTrackScreenState {
public:
    explicit UiManagerPositionScreenState(UiManager& manager) : UiManagerTrackScreenState(manager) {}

    void show() override;
    void addScreenParams(std::vector<Ui::ScreenParamValue>& params) override;
    void readingUpdated() override;
    void positionUpdated() override;

    bool centred() const { return m_center; }

private:
    Ui::Command centerCommand();
    void toggleCenter();
    // The position, relative to the centre while one is set.
    std::pair<double, double> shownPosition(const BeamPosition& p) const;

    bool m_center = false;
    bool m_hasSize = false;
    double m_centerX = std::numeric_limits<double>::quiet_NaN();
    double m_centerY = std::numeric_limits<double>::quiet_NaN();
};
