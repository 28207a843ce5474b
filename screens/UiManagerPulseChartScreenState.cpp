/*
 * Supplies the pulse chart with the shared chart parameters and a bar count that a key steps
 * through. addScreenParams() gathers everything for show(), toggleBinCount() sends just the count
 * and its key, and resetGraph() sends what clearMarks() puts in. The count is held in the state
 * object, so it survives a reset but starts at 50 in a new state.
 */
#include "screens/UiManagerPulseChartScreenState.h"

#include <string>

#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "screens/ScreenParams.h"

namespace {

namespace P = Ui::Params::PulseChart;

}  // namespace

UiManagerPulseChartScreenState::UiManagerPulseChartScreenState(UiManager& manager)
    : UiManagerChartScreenState(manager, {P::MinText, P::MaxText, P::ResetCommand, P::ZoomRateCommand, P::ResetDisplay}) {}

Ui::Command UiManagerPulseChartScreenState::binCountCommand() {
    return Ui::Command(std::to_wstring(m_binCount), false, addCommand([this] { toggleBinCount(); }));
}

void UiManagerPulseChartScreenState::toggleBinCount() {
    std::vector<Ui::ScreenParamValue> params;
    if (m_binCount == 10 || m_binCount == 20 || m_binCount == 50 || m_binCount == 100) {
        // From 50 it goes to 100, and 100 wraps round to 10. The command must be built after this
        // step, because its caption is the count itself.
        m_binCount = m_binCount == 10 ? 20 : m_binCount == 20 ? 50 : m_binCount == 50 ? 100 : 10;
        params.push_back(P::BinCountCommand.value(binCountCommand()));
    }
    params.push_back(P::BinCount.value(m_binCount));
    sendParams(std::move(params));
}

void UiManagerPulseChartScreenState::addScreenParams(std::vector<Ui::ScreenParamValue>& params) {
    addChartParams(params);
    params.push_back(P::BinCountCommand.value(binCountCommand()));
    // The chart reads its bar count from the screen, not from a default of its own.
    params.push_back(P::BinCount.value(m_binCount));
}

void UiManagerPulseChartScreenState::show() {
    refreshExponents();
    std::vector<Ui::ScreenParamValue> params;
    addScreenParams(params);
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::pulseChart, std::move(params)));
    ConfigurationManager::setMeasurementScreen(ReadingScreen::pulseChart);
}

void UiManagerPulseChartScreenState::resetGraph() {
    std::vector<Ui::ScreenParamValue> params;
    clearMarks(params);
    sendParams(std::move(params));
}
