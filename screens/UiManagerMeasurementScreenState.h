#pragma once
// The base of every screen that shows a live reading: it starts the
// measurement on entry and stops it on exit, turns the reading, its units,
// status and level into screen parameters, computes the scale of the
// graphic elements from the current range (with an optional zoom window),
// builds and handles the zoom, offset and dB-offset keys, shows the active
// math functions and appends the sensor rows and the graph-type choice.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/NumberFormat.h"
#include "screens/GraphTypeSelector.h"
#include "screens/SettingsRows.h"
#include "screens/UiManager.h"

// "SensorInfo": the head's name and serial number for a power head, else empty.
void addSensorInfo(UiManagerOutInterface& out, std::vector<Ui::ScreenParamValue>& params);

class UiManagerMeasurementScreenState : public UiManager::State {
public:
    // Which exponent a reading text is formatted at.
    enum ReadingExponentRule : int { rangeExponent = 0, ownExponent = 1, atLeastRangeExponent = 2 };

    struct ZoomLimits {
        double min;
        double max;
    };

    // What the text of a reading depends on besides its value, taken at one
    // moment: a formatter handed to the UI thread keeps a copy and never
    // asks the Brain.
    struct ReadingFormat {
        std::uint32_t displayMode = 0;
        std::wstring units;
        int rangeExponent = 0;
        bool dbOffset = false;
    };

    UiManagerMeasurementScreenState(UiManager& manager, bool calibrationRows);
    ~UiManagerMeasurementScreenState() override;

    void enter() override;
    void exit() override;
    // Only the exponents; every reading screen builds its view after calling it.
    void show() override;
    void sampleReceived() override;
    void readingUpdated() override;
    void frequencyUpdated() override;
    void energyReadyUpdated() override;
    void calculationsChanged() override;
    void settingsChanged() override;

    virtual void updateScale();
    virtual void updateReading(std::vector<Ui::ScreenParamValue>& params);
    // Graph screens clear their history here.
    virtual void resetGraph() {}
    // The parameters of the screen's own view (its logging variant shows
    // them too): the common ones, and those of the screen's kind.
    virtual void addScreenParams(std::vector<Ui::ScreenParamValue>& params) { addCommonParams(params); }

    FormattedValue formatReading(double value, int rule);
    static FormattedValue formatReading(const ReadingFormat& format, double value, int rule);
    ReadingFormat readingFormat();
    std::wstring valueText(double value);
    FormattedValue readingPlaceholder();
    double readingLevel(double value);
    double scaleMin();
    double scaleMax();
    std::wstring scaleText(double value);
    static std::wstring scaleText(const ReadingFormat& format, double value);
    std::wstring frequencyText(double hz);
    void refreshExponents();
    void addCommonParams(std::vector<Ui::ScreenParamValue>& params);
    void addOffsetParams(std::vector<Ui::ScreenParamValue>& params);
    void addFunctionParams(std::vector<Ui::ScreenParamValue>& params);
    Ui::Command zoomCommand();
    Ui::Command offsetCommand();
    std::optional<Ui::Command> dbOffsetCommand();

    const std::optional<ZoomLimits>& zoom() const { return m_zoomLimits; }
    int rangeExponentValue() const { return m_rangeExponent; }

protected:
    // The reading display mode, 0..5; another value is reported and read as 0.
    std::uint32_t displayMode();
    // The code of the current measuring mode; 1 without a mode setting.
    std::uint32_t currentMeasuringMode();
    void sendParams(std::vector<Ui::ScreenParamValue> params);
    // Widens the marks [min, max] (NaN while there are none) to take a
    // finite value in; true when either moved.
    static bool widenMarks(double value, double& min, double& max);
    void graphicRefresh();
    void numericRefresh();

    bool m_showReadingLevel = false;
    int m_rangeExponent = 0;
    int m_rawRangeExponent = 0;
    std::uint32_t m_measuringMode = 1;
    std::optional<ZoomLimits> m_zoomLimits;
    double m_levelThresholds[3] = {0.3, 0.6, 0.9};
    bool m_calibrationRows;
    GraphTypeSelector m_graphTypes;
    SettingsRows m_settingsRows;
};
