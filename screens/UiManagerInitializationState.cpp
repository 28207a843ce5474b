/*
 * Sends the initializing view with the power status, puts incoming message texts into that view,
 * and hands over to the next screen once settingsChanged is called.
 */
#include "screens/UiManagerInitializationState.h"

#include "screens/ScreenParams.h"
#include "screens/UiManagerCalibrationDueScreenState.h"

UiManagerInitializationState::UiManagerInitializationState(UiManager& manager)
    : State(manager, UiManager::InitializationScreen) {}

void UiManagerInitializationState::show() {
    std::vector<Ui::ScreenParamValue> params{Ui::Params::Status::PowerStatus.value(out().powerStatus())};
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::initializing, std::move(params)));
}

void UiManagerInitializationState::settingsChanged() {
    // Due calibrations are judged by today's date at the moment the settings arrive, and a single
    // due one is enough to hold back the reading screen.
    if (DueCalibrations(out(), TimeUtil::Date::today()).any())
        manager().setState(std::make_unique<UiManagerCalibrationDueScreenState>(manager()));
    else
        showMeasurementScreen();
}

void UiManagerInitializationState::showMessage(const std::wstring& text) {
    std::vector<Ui::ScreenParamValue> params{Ui::Params::Initialization::InitializationMsg.value(text)};
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}
