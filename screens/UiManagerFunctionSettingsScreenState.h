#pragma once
// "FunctionSettings": the math functions that the calculation chain applies
// to readings — a fixed offset, a scale factor, a reference to normalize
// against and the density over a circle or rectangle in mm — each edited as
// digits and confirmed, cleared, or (offset and reference) taken from the
// live reading, which the screen keeps showing. The screen passes a value on
// only inside the limits below; the core applies its own as well.

#include <cstdint>
#include <string>
#include <vector>

#include "screens/UiManagerMeasurementScreenState.h"

class UiManagerFunctionSettingsScreenState : public UiManagerMeasurementScreenState {
public:
    explicit UiManagerFunctionSettingsScreenState(UiManager& manager);

    void handleScreenParamChanged(const FromUiModule::ScreenParamChanged& message) override;
    void show() override;
    void readingUpdated() override;

    // (whole + thousandths / 1000) × ±1 × 10^exponent; sign 0 is positive.
    static double composeNumber(double sign, double whole, double thousandths, double exponent);
    // The limits a value must meet to be passed on.
    static bool isSoundFixedOffset(double v);
    static bool isSoundScaleFactor(double v);
    static bool isSoundReference(double v);

    // The widest units text, for sizing the units field.
    std::wstring unitsPlaceholder();
    bool isDensityAllowed();

private:
    // A number editor: sign, one digit, three decimals, a power of ten.
    struct Number {
        double value = 0;
        double sign = 0;
        double whole = 0;
        double thousandths = 0;
        double exponent = 0;
    };
    // A length editor: whole millimetres and hundredths.
    struct Length {
        double value = 0;
        double whole = 0;
        double hundredths = 0;
    };
    // The commands, registered once so that their ids do not grow.
    struct Ids {
        std::uint32_t setFixedOffset, clearFixedOffset, applyFixedOffset;
        std::uint32_t setScaleFactor, clearScaleFactor;
        std::uint32_t setReference, clearReference, applyReference;
        std::uint32_t densityNone, densityRectangle, densityCircle, setRectangle, setCircle;
        std::uint32_t cancelEdit;
    };

    void addFunctionParams(std::vector<Ui::ScreenParamValue>& params);
    void addEditors(std::vector<Ui::ScreenParamValue>& params);
    void fillNumber(Number& n, double value);
    static void fillLength(Length& l, double value);
    static double lengthOf(const Length& l) { return l.whole + l.hundredths * 0.01; }
    void setRectangle();
    void setCircle();
    // Runs a command's action, then shows the functions as they now are.
    std::uint32_t addFunctionCommand(std::function<void()> action);
    void sendFunctionParams();
    std::vector<Ui::ScreenParamValue> previews();

    Number m_fixedOffset;
    Number m_scaleFactor;
    Number m_reference;
    Length m_height;
    Length m_width;
    Length m_diameter;
    Ids m_ids{};
};
