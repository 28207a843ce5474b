#pragma once
// The response calibration wizard of a thermal head: the user lets the
// power settle and the wizard averages it for a second; the user blocks the
// laser, edits the response factor, and tries it while the power is recorded
// for twenty seconds against a scale of four thirds of the average; then
// the factor is saved, or the user goes back and tries again. The samples'
// own time stamps are the clock. A tried factor that was not saved is put
// back when the wizard is left.

#include <cstdint>
#include <string>
#include <vector>

#include "screens/UiManagerCalibrationScreenStates.h"

class UiManagerCalibrateResponseScreenState : public UiManagerCalibrationBase {
public:
    enum ResponseScreen : int {
        getReading = 1,
        getZero = 2,
        adjustFactor = 3,
        displayFactor = 4,
        lineGraph = 5,
        finishGraph = 6,
    };
    static constexpr std::int64_t AVERAGING_MS = 1000;
    static constexpr std::int64_t GRAPH_MS = 20000;

    explicit UiManagerCalibrateResponseScreenState(UiManager& manager);

    void enter() override;
    void show() override;
    void readingUpdated() override;
    void sampleReceived() override;
    void updateReading(std::vector<Ui::ScreenParamValue>& params) override;

    ResponseScreen screen() const { return m_screen; }
    double average() const { return m_average; }

private:
    void goTo(ResponseScreen screen);
    void startAveraging();
    void tryFactor();
    Ui::Command backCommand(ResponseScreen to);
    Ui::Command nextCommand(std::uint16_t caption, std::function<void()> action);

    double m_average = 0;
    std::wstring m_averageText;
    bool m_startPending = false;
    bool m_averaging = false;
    bool m_finished = false;
    std::uint32_t m_sampleCount = 0;
    ResponseScreen m_screen = getReading;
    std::int64_t m_startTime = 0;
};
