#pragma once
// The two screens that sum what the sensor receives over a run; the analog
// module accumulates while the run is on, the screens show the elapsed
// time, the pulses and the sum.
//
// "Dosage" ("VTDosage" with the basic feature set): Start begins a new run,
// Stop ends it; a run stops by itself after one hour.
//
// "Exposure": Start and Stop pause and go on; Reset clears the run. A run
// may stop by itself after a chosen time or number of pulses, and its
// totals are then corrected to the exact stop point by linear
// interpolation between the last two records; they stay on the screen
// until the next Start or Reset.

#include <cstdint>
#include <string>

#include "screens/UiManagerMeasurementScreenState.h"

// Tenths of a second as "%02d:%02d:%02d".
std::wstring exposureElapsedText(std::int64_t tenths);

class UiManagerDosageScreenState : public UiManagerMeasurementScreenState {
public:
    static constexpr std::int64_t longestRunSeconds = 3600;

    explicit UiManagerDosageScreenState(UiManager& manager) : UiManagerMeasurementScreenState(manager, false) {}

    void exit() override;
    void show() override;
    void sampleReceived() override;
    void exposureUpdated() override;

private:
    void startStop();
    Ui::Command startStopCommand();

    bool m_running = false;
    bool m_overRangeSeen = false;
    bool m_sampling = false;
};

class UiManagerExposureScreenState : public UiManagerMeasurementScreenState {
public:
    enum StopMethod : std::int32_t { manualStop = 0, timeoutStop = 1, pulsesStop = 2 };

    explicit UiManagerExposureScreenState(UiManager& manager);

    void exit() override;
    void show() override;
    void readingUpdated() override;
    void exposureUpdated() override;
    // The "Reset" key.
    void resetGraph() override;

    // The record moved back (or on) to the limit: by time, the limit in
    // seconds; by pulses, the pulse count.
    static AmExposureRecord interpolate(const AmExposureRecord& previous, const AmExposureRecord& current,
                                        StopMethod method, std::int32_t limit);

    StopMethod stopMethod() const { return m_stopMethod; }

private:
    void startStop();
    // The limit is in seconds or pulses; a manual stop has none.
    void chooseStopMethod(StopMethod method, std::int32_t limit);
    void addStopMethodParams(std::vector<Ui::ScreenParamValue>& params);
    Ui::Command startStopCommand();
    // Pauses the module's sum and clears it, and the record before it.
    void clearRun();

    bool m_running = false;
    StopMethod m_stopMethod = manualStop;
    std::int32_t m_timeLimit = 0;   // seconds
    std::int32_t m_pulseLimit = 0;
    AmExposureRecord m_previous;
    // A run that ended by its limit keeps its corrected totals on screen.
    bool m_holding = false;
};
