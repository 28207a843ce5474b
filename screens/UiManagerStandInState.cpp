/*
 * Shows a bare screen with just the power status, and runs a measurement around it if the screen
 * code is MeasurementScreen. enter() starts the measurement before showing; exit() asks the same
 * measures() test on an unchanging code, so start and stop stay paired.
 */
#include "screens/UiManagerStandInState.h"

#include "platform/Debug.h"
#include "screens/ScreenParams.h"

UiManagerStandInState::UiManagerStandInState(UiManager& manager, std::uint32_t screenCode, Ui::Screen screen)
    : State(manager, screenCode), m_code(screenCode), m_screen(screen) {}

void UiManagerStandInState::enter() {
    if (measures()) out().startMeasurement(1);
    show();
}

void UiManagerStandInState::exit() {
    if (measures()) out().stopMeasurement();
}

void UiManagerStandInState::show() {
    // Tests and developers see which screen the instrument is on.
    platform::debugPrint(L"Stand-in screen '%s'\r\n", Ui::screenName(m_screen));
    std::vector<Ui::ScreenParamValue> params{Ui::Params::Status::PowerStatus.value(out().powerStatus())};
    showScreen(std::make_unique<ToUiModule::SetScreen>(m_screen, std::move(params)));
}
