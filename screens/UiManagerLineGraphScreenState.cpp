/*
 * Keeps one time span in seconds, m_duration, and sends it both as the caption of the span key and
 * as the number the graph draws by. Showing the screen sends the full parameter set, while a
 * toggle or a reset sends just the parameters it touches. In both cases the span changes before
 * the caption is built, because the caption is read from it.
 */
#include "screens/UiManagerLineGraphScreenState.h"

#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"

namespace {

namespace L = Ui::Params::LineGraph;

}  // namespace

UiManagerLineGraphScreenState::UiManagerLineGraphScreenState(UiManager& manager)
    : UiManagerChartScreenState(manager, {L::MinText, L::MaxText, L::ResetCommand, L::ZoomRateCommand, L::ResetDisplay}) {}

Ui::Command UiManagerLineGraphScreenState::durationCommand() {
    // The caption names the span in use, not the one the key leads to; a span other than 60 or 240
    // is captioned as 20 seconds.
    const std::uint16_t caption = m_duration == 60    ? Strings::_1Minute
                                  : m_duration == 240 ? Strings::_4Minutes
                                                      : Strings::_20Sec;
    return Ui::Command(StringManager::getString(caption), false, addCommand([this] { toggleDuration(); }));
}

void UiManagerLineGraphScreenState::toggleDuration() {
    std::vector<Ui::ScreenParamValue> params;
    // The key cycles 20, 60, 240 and back to 20. With another span the key does nothing but send
    // that span again.
    if (m_duration == 20 || m_duration == 60 || m_duration == 240) {
        m_duration = m_duration == 20 ? 60 : m_duration == 60 ? 240 : 20;
        params.push_back(L::DurationCommand.value(durationCommand()));
    }
    params.push_back(L::Duration.value(m_duration));
    sendParams(std::move(params));
}

void UiManagerLineGraphScreenState::addScreenParams(std::vector<Ui::ScreenParamValue>& params) {
    addChartParams(params);
    params.push_back(L::DurationCommand.value(durationCommand()));
    // The graph reads its span from the screen, not from a default of its own.
    params.push_back(L::Duration.value(m_duration));
}

void UiManagerLineGraphScreenState::show() {
    refreshExponents();
    std::vector<Ui::ScreenParamValue> params;
    addScreenParams(params);
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::lineGraph, std::move(params)));
    ConfigurationManager::setMeasurementScreen(ReadingScreen::lineGraph);
}

void UiManagerLineGraphScreenState::resetGraph() {
    std::vector<Ui::ScreenParamValue> params;
    clearMarks(params);
    clearZoomRate(params);
    m_duration = 20;
    params.push_back(L::DurationCommand.value(durationCommand()));
    params.push_back(L::Duration.value(20.0));
    sendParams(std::move(params));
}
