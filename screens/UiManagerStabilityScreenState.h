#pragma once
// The beam position over time ("Stability"): one sample per chosen period
// (1 s to 1 minute), drawn on the position element, with per-axis
// statistics of the samples since the last reset: count, elapsed time,
// current, minimum, maximum, average and standard deviation.

#include <cstdint>
#include <limits>

#include "screens/UiManagerTrackScreenState.h"

class UiManagerStabilityScreenState : public UiManagerTrackScreenState {
public:
    struct Period {
        std::uint32_t seconds;
        std::uint16_t caption;  // string id
    };
    static const Period periods[5];

    explicit UiManagerStabilityScreenState(UiManager& manager) : UiManagerTrackScreenState(manager) {}

    void show() override;
    void addScreenParams(std::vector<Ui::ScreenParamValue>& params) override;
    void positionUpdated() override;
    void resetGraph() override;

    // The sample standard deviation from the sums; 0 below two samples.
    static double deviation(double sum, double sumOfSquares, int n);
    // The caption of a period, "" for one that is not offered.
    static std::wstring periodCaption(std::uint32_t seconds);

    std::uint32_t period() const { return m_period; }

private:
    void restart();

    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    std::int64_t m_startTime = -1;
    std::int64_t m_nextTime = -1;
    std::uint32_t m_period = 1;
    int m_points = 0;
    double m_minX = NaN, m_minY = NaN;
    double m_maxX = NaN, m_maxY = NaN;
    double m_sumX = 0, m_sumY = 0;
    double m_sumX2 = 0, m_sumY2 = 0;
};
