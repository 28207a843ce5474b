/*
 * Shows the beam position as numbers and as texts, optionally relative to a stored centre. show()
 * sends the whole screen with NaN readings; later positionUpdated() sends the numeric values and
 * readingUpdated() the formatted texts. Both go through shownPosition(), so numbers and texts use
 * the same offset. toggleCenter() changes the centre and sends it together with the key's new
 * state.
 */
#include "screens/UiManagerPositionScreenState.h"

#include <cmath>

#include "core/ConfigurationManager.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"

namespace {
namespace P = Ui::Params::PositionReadings;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

// addCommand() appends to the state's command list, so each call gives the key a fresh id; the
// parameter built here must therefore be sent to the view.
Ui::Command UiManagerPositionScreenState::centerCommand() {
    return Ui::Command(StringManager::getString(Strings::Center), m_center, addCommand([this] { toggleCenter(); }));
}

void UiManagerPositionScreenState::addScreenParams(std::vector<Ui::ScreenParamValue>& params) {
    addTrackParams(params);
    params.push_back(P::ReadingX.value(NaN));
    params.push_back(P::ReadingY.value(NaN));
    params.push_back(P::ReadingSize.value(NaN));
    // Kept for readingUpdated(), which sends the size text only if the size was enabled when the
    // screen was built.
    m_hasSize = out().positionFeatures().sizeEnabled;
    params.push_back(P::HasSize.value(m_hasSize));
    params.push_back(P::ShowCenter.value(m_center));
    params.push_back(P::CenterCommand.value(centerCommand()));
}

void UiManagerPositionScreenState::show() {
    refreshExponents();
    std::vector<Ui::ScreenParamValue> params;
    addScreenParams(params);
    const bool full = ConfigurationManager::featureSet() == ConfigurationManager::featureSet2;
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(full ? L"Position" : L"VTPosition"),
                                                       std::move(params)));
    ConfigurationManager::setPositionScreen(5);
}

// With the centre at (1.5, -0.5) a reading of (2.0, 0.5) becomes (0.5, 1.0). Both centre
// coordinates must be finite, otherwise the reading passes through unchanged.
std::pair<double, double> UiManagerPositionScreenState::shownPosition(const BeamPosition& p) const {
    if (m_center && std::isfinite(m_centerX) && std::isfinite(m_centerY)) return {p.x - m_centerX, p.y - m_centerY};
    return {p.x, p.y};
}

void UiManagerPositionScreenState::positionUpdated() {
    const BeamPosition p = out().positionReading();
    const auto [x, y] = shownPosition(p);
    sendParams({P::ReadingX.value(x), P::ReadingY.value(y), P::ReadingSize.value(p.size)});
}

void UiManagerPositionScreenState::readingUpdated() {
    UiManagerTrackScreenState::readingUpdated();
    const BeamPosition p = out().positionReading();
    const auto [x, y] = shownPosition(p);
    std::vector<Ui::ScreenParamValue> params{P::ReadingXText.value(positionText(true, x, true)),
                                             P::ReadingYText.value(positionText(true, y, true))};
    if (m_hasSize) params.push_back(P::ReadingSizeText.value(positionText(true, p.size, true)));
    sendParams(std::move(params));
}

void UiManagerPositionScreenState::toggleCenter() {
    m_center = !m_center;
    // Cleared first, so that switching off, and a press without a finite position, both send NaN
    // as the centre.
    m_centerX = m_centerY = NaN;
    if (m_center) {
        const BeamPosition p = out().positionReading();
        // No position yet: there is nothing to centre on.
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            m_centerX = p.x;
            m_centerY = p.y;
        } else {
            m_center = false;
        }
    }
    std::vector<Ui::ScreenParamValue> params{P::CenterCommand.value(centerCommand()), P::ShowCenter.value(m_center),
                                             P::CenterX.value(m_centerX), P::CenterY.value(m_centerY)};
    if (m_center) {
        params.push_back(P::CenterXText.value(positionText(true, m_centerX, true)));
        params.push_back(P::CenterYText.value(positionText(true, m_centerY, true)));
    }
    sendParams(std::move(params));
}
