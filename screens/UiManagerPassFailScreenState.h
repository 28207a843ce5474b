#pragma once
// "PassFail": the reading judged against a lower and an upper limit that
// the user sets on the screen, digit by digit (sign, digits before and
// after the point, exponent; in dBm mode two decimals and no exponent).
// A reading below the lower or above the upper limit, by more than 0.01 %
// of that limit, shows "UNDER" or "OVER" and the level of a failed
// reading; the others pass. The limits are stored in watts.

#include <optional>
#include <string>
#include <vector>

#include "screens/UiManagerMeasurementScreenState.h"

class UiManagerPassFailScreenState : public UiManagerMeasurementScreenState {
public:
    // The digits of one limit as the editor writes them back.
    struct LimitFields {
        double sign = 0;  // 0 positive, 1 negative
        double beforeDot = 0;
        double afterDot = 0;
        double exponent = 0;  // not used in dBm mode
    };
    // The verdict on one reading: 1 within the limits, 2 outside them.
    struct Verdict {
        double level;
        std::wstring label;
    };

    explicit UiManagerPassFailScreenState(UiManager& manager);

    void handleScreenParamChanged(const FromUiModule::ScreenParamChanged& message) override;
    void enter() override;
    void show() override;
    void addScreenParams(std::vector<Ui::ScreenParamValue>& params) override;
    void readingUpdated() override;

    std::wstring limitText(double v);
    static double dbmToWatt(double dbm);
    static double wattToDbm(double watt);
    // 0, or a magnitude below 1e13 and not below 1e-15.
    static bool isSoundLimit(double v);
    // The limit's fields, and their value back; dbm: two decimals, no exponent.
    static LimitFields fieldsOf(double v, bool dbm);
    static double valueOf(const LimitFields& fields, bool dbm);
    // No verdict for a reading that is not a number.
    static std::optional<Verdict> judge(double reading, double lower, double upper);

    double lowerLimit() const { return m_lowerLimit; }
    double upperLimit() const { return m_upperLimit; }

private:
    struct Side;
    Side lower();
    Side upper();
    bool dbmMode();
    void addLimit(std::vector<Ui::ScreenParamValue>& params, const Side& side, double v);
    void setLimit(const Side& side);
    void cancelEdit();

    LimitFields m_lowerFields;
    LimitFields m_upperFields;
    double m_lowerLimit = 0;
    double m_upperLimit = 0;
};
