/*
 * Opens the main menu at the entry chosen last, or goes to the measurement screen while no
 * measuring mode is set. show() loads the stored index and binds it to the view; exit() stores
 * whatever the binding holds by then.
 */
#include "screens/UiManagerMainMenuScreenState.h"

#include "core/ConfigurationManager.h"
#include "core/Saturate.h"
#include "screens/ScreenParams.h"

UiManagerMainMenuScreenState::UiManagerMainMenuScreenState(UiManager& manager)
    : State(manager, UiManager::SetupScreen), m_selectedIndex(ConfigurationManager::mainMenuIndex()) {}

void UiManagerMainMenuScreenState::show() {
    // Without a sensor that measures there is nothing to choose from yet.
    if (!out().settings().measuringMode) {
        showMeasurementScreen();
        return;
    }
    m_selectedIndex = ConfigurationManager::mainMenuIndex();
    std::vector<Ui::ScreenParamValue> params{bind(Ui::Params::MainMenu::SelectedIndex, m_selectedIndex)};
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::mainMenu, std::move(params)));
}

void UiManagerMainMenuScreenState::exit() {
    // The bound index is a double, the stored one a std::uint32_t.
    ConfigurationManager::setMainMenuIndex(core::saturatingCast<std::uint32_t>(m_selectedIndex, 0));
}
