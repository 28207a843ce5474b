/*
 * Shows the beam position less a reference position, both taken from out(), on top of the track
 * screen it derives from. Two commands, registered once in the constructor, step the display zoom
 * and toggle the persistence; both change a member first and then send only the parameters that
 * depend on it. Position events send the difference as numbers and reading events send it as text,
 * both through relativePosition().
 */
#include "screens/UiManagerAbsolutePositionScreenState.h"

#include "core/ConfigurationManager.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"

namespace {
namespace A = Ui::Params::AbsolutePosition;
namespace P = Ui::Params::PositionReadings;
}  // namespace

const UiManagerAbsolutePositionScreenState::ZoomStep UiManagerAbsolutePositionScreenState::zoomSteps[3] = {
    {1.0, Strings::ZoomX1}, {3.0, Strings::ZoomX3}, {10.0, Strings::ZoomX10}};

UiManagerAbsolutePositionScreenState::UiManagerAbsolutePositionScreenState(UiManager& manager)
    : UiManagerTrackScreenState(manager) {
    // The index wraps after the third entry of zoomSteps, so the factor runs 1, 3, 10 and back to
    // 1. The key goes out with the factor because its caption names the current step.
    m_zoomCommandId = addCommand([this] {
        m_zoomIndex = (m_zoomIndex + 1) % 3;
        sendParams({A::ZoomFactor.value(zoomSteps[m_zoomIndex].factor), A::ZoomCommand.value(positionZoomCommand())});
    });
    m_persistCommandId = addCommand([this] {
        m_persistence = !m_persistence;
        sendParams({A::ShowPersistence.value(m_persistence), A::PersistCommand.value(persistCommand())});
    });
}

Ui::Command UiManagerAbsolutePositionScreenState::positionZoomCommand() const {
    return Ui::Command(StringManager::getString(zoomSteps[m_zoomIndex].caption), false, m_zoomCommandId);
}

Ui::Command UiManagerAbsolutePositionScreenState::persistCommand() const {
    // The second argument follows m_persistence, where the zoom key passes a fixed false, so this
    // key has to be sent again after each toggle.
    return Ui::Command(StringManager::getString(Strings::Persist), m_persistence, m_persistCommandId);
}

void UiManagerAbsolutePositionScreenState::addScreenParams(std::vector<Ui::ScreenParamValue>& params) {
    addTrackParams(params);
    params.push_back(A::ZoomFactor.value(zoomSteps[m_zoomIndex].factor));
    params.push_back(A::ShowPersistence.value(m_persistence));
    params.push_back(A::PersistCommand.value(persistCommand()));
}

void UiManagerAbsolutePositionScreenState::show() {
    refreshExponents();
    std::vector<Ui::ScreenParamValue> params;
    addScreenParams(params);
    const bool full = ConfigurationManager::featureSet() == ConfigurationManager::featureSet2;
    showScreen(std::make_unique<ToUiModule::SetScreen>(
        Ui::screenFromName(full ? L"AbsolutePosition" : L"VTAbsolutePosition"), std::move(params)));
    ConfigurationManager::setPositionScreen(10);
}

void UiManagerAbsolutePositionScreenState::updateReading(std::vector<Ui::ScreenParamValue>& params) {
    UiManagerTrackScreenState::updateReading(params);
    // The reading zoom has nothing to zoom here; the key stays the position zoom.
    params.push_back(A::ZoomCommand.value(positionZoomCommand()));
}

void UiManagerAbsolutePositionScreenState::calculationsChanged() {
    // The base runs first, so this screen's zoom key is the last one sent.
    UiManagerTrackScreenState::calculationsChanged();
    sendParams({A::ZoomCommand.value(positionZoomCommand())});
}

std::pair<double, double> UiManagerAbsolutePositionScreenState::relativePosition() {
    const BeamPosition p = out().positionReading();
    const DeviceCommand::TwoReals reference = out().latestPosition();
    return {p.x - reference.first, p.y - reference.second};
}

void UiManagerAbsolutePositionScreenState::positionUpdated() {
    const auto [x, y] = relativePosition();
    sendParams({P::ReadingX.value(x), P::ReadingY.value(y)});
}

void UiManagerAbsolutePositionScreenState::readingUpdated() {
    UiManagerTrackScreenState::readingUpdated();
    const auto [x, y] = relativePosition();
    sendParams({P::ReadingXText.value(positionText(true, x, true)), P::ReadingYText.value(positionText(true, y, true))});
}
