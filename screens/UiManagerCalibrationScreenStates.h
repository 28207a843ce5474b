#pragma once
// The calibration screens of the connected head: "CalibrationOptions" lists
// the factors the head has and opens the factor screen or the response
// wizard for the one chosen; "CalibrationFactor" shows the live reading with
// the factor in force, lets the user edit the factor digit by digit while it
// previews the reading the new factor would give, and saves it in the head.
// Both calibration screens are reading screens tied to one factor: whatever
// they tried in the module without saving is put back when they are left.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screens/UiManager.h"
#include "screens/UiManagerMeasurementScreenState.h"
#include "sensor/CalibrationFactor.h"

// One factor a head can have, in the order of its id.
struct CalFactorRow {
    CalFactorId id;
    const Ui::ScreenParam<bool>* has;          // whether the head has it
    const Ui::ScreenParam<Ui::Command>* set;   // the options screen's choice of it
    std::uint16_t label;                       // string id
    std::uint32_t measuringMode;               // the mode its factor screen needs; 0 for none
};
inline constexpr std::uint32_t calFactorCount = 7;
const CalFactorRow* calFactorRow(std::uint32_t id);

class UiManagerCalibrationOptionsScreenState : public UiManager::State {
public:
    explicit UiManagerCalibrationOptionsScreenState(UiManager& manager);
    void show() override;

    // None until the head offered a factor.
    std::optional<CalFactorId> selection() const { return m_selection; }

private:
    void choose();

    std::optional<CalFactorId> m_selection;
};

class UiManagerCalibrationBase : public UiManagerMeasurementScreenState {
public:
    // The factor's rounding: whole part and the four decimals, the carry of
    // the rounding taken into the whole part (2.99996 is 3 and 0).
    struct FactorParts {
        double whole;
        double decimals;
    };
    static FactorParts split(double factor);

    UiManagerCalibrationBase(UiManager& manager, CalFactorId id);

    void handleScreenParamChanged(const FromUiModule::ScreenParamChanged& message) override;
    void enter() override;
    void exit() override;
    void settingsChanged() override;

    // Sets the factor in the module and has the head keep it.
    void saveFactor(double value);

    CalFactorId factorId() const { return m_id; }
    double currentFactor() const { return m_currentFactor; }
    double adjustedFactor() const { return m_adjustedFactor; }

protected:
    // The head's factor of this id, looked up anew each time: a new head
    // replaces the table. Null when the head has none.
    CalibrationFactor* factor();
    // The edited parts as the screen shows them, from the adjusted factor.
    void splitAdjustedFactor();
    // The automatic ranges are left for the first fixed one.
    void leaveAutomaticRange();
    // sensitivity × current / adjusted; empty where it is not a number.
    std::wstring adjustedSensitivityText() const;
    // Replaces a parameter the reading screen put in already, or appends it.
    template <typename T>
    static void put(std::vector<Ui::ScreenParamValue>& params, const Ui::ScreenParam<T>& param, T value);

    CalFactorId m_id;
    double m_sensitivity = 0;
    double m_currentFactor = 0;
    double m_adjustedFactor = 0;
    // Bound to the editor: the whole part and the four decimals.
    double m_integerPart = 0;
    double m_fractionDigits = 0;
};

class UiManagerCalibrateFactorScreenState : public UiManagerCalibrationBase {
public:
    UiManagerCalibrateFactorScreenState(UiManager& manager, CalFactorId id);

    void show() override;
    void readingUpdated() override;
    void updateReading(std::vector<Ui::ScreenParamValue>& params) override;
};

// "%5.4f" of a factor, empty for one that is not a number.
std::wstring factorText(double factor);

template <typename T>
void UiManagerCalibrationBase::put(std::vector<Ui::ScreenParamValue>& params, const Ui::ScreenParam<T>& param,
                                   T value) {
    for (auto& p : params)
        if (p.name == &param.name()) {
            p = param.value(std::move(value));
            return;
        }
    params.push_back(param.value(std::move(value)));
}
