/*
 * Both states send their view with an empty parameter list and register no commands, and both run
 * under the manager's InternalScreen kind, so that kind alone does not tell them apart.
 */
#include "screens/UiManagerInternalScreenStates.h"

UiManagerInternalScreenState::UiManagerInternalScreenState(UiManager& manager)
    : State(manager, UiManager::InternalScreen) {}

void UiManagerInternalScreenState::show() {
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::internalScreen,
                                                       std::vector<Ui::ScreenParamValue>{}));
}

UiManagerLcdScreenState::UiManagerLcdScreenState(UiManager& manager) : State(manager, UiManager::InternalScreen) {}

void UiManagerLcdScreenState::show() {
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::lcd, std::vector<Ui::ScreenParamValue>{}));
}
