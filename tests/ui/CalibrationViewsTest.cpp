// The calibration views of the project's gui.json, shown by the real UI
// module: the list of factors starts at the last one the head has and Enter
// chooses the row under the bar; the factor editor writes each step back;
// every view of the response wizard builds with the values its state sends.

#include <gtest/gtest.h>

#include <cwchar>
#include <fstream>
#include <sstream>

#include "UiModuleFixture.h"
#include "ui/Screen.h"

using namespace platform::gdi;

namespace {

class CalibrationViews : public uitest::UiModuleFixture {
protected:
    void SetUp() override {
        UiModuleFixture::SetUp();
        startWithProjectGuiJson();
    }
    // The values every calibration view shows: the reading, the factors and
    // the editor's two parts (written back under the tokens 5 and 6).
    std::vector<Ui::ScreenParamValue> readingParams() {
        return {param(L"PowerStatus", PowerStatus(5)), param(L"SensorInfo", Ui::UiString(L"3A-P S/N: 1")),
                param(L"HasRange", true), param(L"RangeValue", Ui::UiString(L"30W")),
                param(L"RangeCommands", std::vector<Ui::Command>{Ui::Command(L"30W", 1), Ui::Command(L"3W", 2)}),
                param(L"RangeIndex", 0.0), param(L"NumericReading", Ui::UiString(L"1.49")),
                param(L"ReadingUnits", Ui::UiString(L"W")), param(L"ReadingPlaceHolder", Ui::UiString(L"8.888")),
                param(L"UnitsPlaceHolder", Ui::UiString(L"mW")), param(L"ScaleMin", 0.0), param(L"ScaleMax", 2.0),
                param(L"GraphicReading", 1.49), param(L"CurrentFactorValue", Ui::UiString(L"1.0234")),
                param(L"AdjustedFactorValue", Ui::UiString(L"1.0234")), param(L"AdjustedFactorBeforeDot", 1.0, 5),
                param(L"AdjustedFactorAfterDot", 234.0, 6), param(L"CanChangeSettings", true),
                param(L"ResponseCalInstructionText", Ui::UiString(L"Wait for stable power and press NEXT.")),
                param(L"ResponseCalBackCommand", Ui::Command(L"Back", 20)),
                param(L"ResponseCalNextCommand", Ui::Command(L"Next", 21)), param(L"ScaledValue", Ui::UiString(L"1.49W")),
                param(L"IsGraphing", true)};
    }
};

TEST_F(CalibrationViews, TheListStartsAtTheLastFactorAndEnterChoosesTheRowUnderTheBar) {
    showScreen(L"CalibrationOptions",
               {param(L"PowerStatus", PowerStatus(5)), param(L"HasSensitivity", true), param(L"HasPowerWithLaser", false),
                param(L"HasEnergy", true), param(L"HasResponse", true), param(L"HasPhotoOverallFactor", false),
                param(L"HasPyroOverallFactor", false), param(L"HasEnergyWithLaser", false),
                param(L"SetSensitivityCal", Ui::Command(L"", 1)), param(L"SetEnergyCal", Ui::Command(L"", 2)),
                param(L"SetResponseCal", Ui::Command(L"", 3)), param(L"HasMultipleProcs", true),
                param(L"ChooseFactorCommand", Ui::Command(L"Continue", 4))});
    // Enter on the last row: the response factor (chosen as the bar lands, and by the row), then Continue.
    press(VK_RETURN);
    EXPECT_EQ(replies(), (std::vector<std::string>{"CommandSelected 3@1", "CommandSelected 3@1", "CommandSelected 4@1"}));
    // Up moves the choice along; the first soft key continues with it.
    press(VK_UP);
    press(VK_F5);
    EXPECT_EQ(replies(), (std::vector<std::string>{"CommandSelected 2@1", "CommandSelected 4@1"}));
    press(VK_UP);
    press(VK_UP);  // round to the last row
    EXPECT_EQ(replies(), (std::vector<std::string>{"CommandSelected 1@1", "CommandSelected 3@1"}));
}

TEST_F(CalibrationViews, TheFactorEditorWritesBothPartsBack) {
    auto params = readingParams();
    params.push_back(param(L"CalFactorText", Ui::UiString(L"Cal. Factor:")));
    params.push_back(param(L"HasSensitivity", true));
    params.push_back(param(L"SaveCalFactorCommand", Ui::Command(L"Save", 9)));
    showScreen(L"CalibrationFactor", std::move(params));
    press(VK_UP);  // the whole part
    EXPECT_EQ(replies(), std::vector<std::string>{"ScreenParamChanged 5 kind 2@1"});
    EXPECT_EQ(*bound<double>(L"AdjustedFactorBeforeDot"), 2);
    press(VK_RIGHT);  // the first decimal: 0234 to 1234
    press(VK_UP);
    EXPECT_EQ(replies(), std::vector<std::string>{"ScreenParamChanged 6 kind 2@1"});
    EXPECT_EQ(*bound<double>(L"AdjustedFactorAfterDot"), 1234);
    press(VK_F9);
    EXPECT_EQ(replies(), std::vector<std::string>{"CommandSelected 9@1"});
    press(VK_F10);
    EXPECT_EQ(replies(), std::vector<std::string>{"SetScreenRequest " +
                                                  std::to_string(Ui::screenFromName(L"CalibrationOptions")) + "@1"});
}

TEST_F(CalibrationViews, EveryStepOfTheResponseWizardBuildsAndKeepsItsKeys) {
    for (const wchar_t* view : {L"ResponseGetReading", L"ResponseGetZero", L"ResponseAdjustFactor",
                                L"ResponseDisplayFactor", L"ResponseLineGraph"}) {
        SCOPED_TRACE(std::string(view, view + std::wcslen(view)));
        showScreen(view, readingParams());
        press(VK_F9);
        press(VK_F10);
        EXPECT_EQ(replies(), (std::vector<std::string>{"CommandSelected 20@1", "CommandSelected 21@1"}));
    }
    setParams({param(L"IsGraphing", false)});
    press(VK_F5);
    EXPECT_EQ(replies(), std::vector<std::string>{"SetScreenRequest " +
                                                  std::to_string(Ui::screenFromName(L"CalibrationOptions")) + "@1"});
}

}  // namespace
