/*
 * Shows the reading as a bar, choosing the screen by feature set and storing the bar graph as the
 * measurement screen each time it is shown.
 */
#include "screens/UiManagerBargraphScreenState.h"

#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "screens/ScreenParams.h"

void UiManagerBargraphScreenState::show() {
    refreshExponents();
    std::vector<Ui::ScreenParamValue> params;
    addScreenParams(params);
    const bool full = ConfigurationManager::featureSet() == ConfigurationManager::featureSet2;
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(full ? L"BarChart" : L"VTBarChart"),
                                                       std::move(params)));
    ConfigurationManager::setMeasurementScreen(ReadingScreen::barGraph);
}

// Sends only a zero bar value; the rest of the screen stays as it is.
void UiManagerBargraphScreenState::resetGraph() { sendParams({Ui::Params::Reading::GraphicReading.value(0.0)}); }
