/*
 * Shows the live reading on a needle dial and, while persistence is on, keeps the lowest and
 * highest finite sample as two marks. NaN in both marks means that none is set yet. Incoming
 * samples widen the marks, while pressing the key or a scale change starts them afresh, and each
 * such change is sent to the view as text.
 */
#include "screens/UiManagerNeedleScreenState.h"

#include <cmath>

#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"

namespace {

namespace N = Ui::Params::Needle;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

Ui::NumberFormatter UiManagerNeedleScreenState::labelFormatter() {
    // The format is captured by value, so a formatter keeps the exponent and units of the moment
    // it was made; updateScale() has to send a new one.
    return [format = readingFormat()](double value) { return scaleText(format, value); };
}

Ui::Command UiManagerNeedleScreenState::persistCommand() {
    const std::uint32_t id = addCommand([this] {
        m_persistence = !m_persistence;
        const double latest = out().latestSample().value;
        // Switching on starts both marks at the latest sample, so 2.5 gives a lowest and highest
        // of 2.5. Switching off, or a sample that is not finite, clears both.
        m_readingMin = m_readingMax = m_persistence && std::isfinite(latest) ? latest : NaN;
        sendMinMax();
        // The key is built again because a Command carries the on/off state it was made with.
        sendParams({N::PersistCommand.value(persistCommand()), N::ShowPersistence.value(m_persistence)});
    });
    return Ui::Command(StringManager::getString(Strings::Persist), m_persistence, id);
}

void UiManagerNeedleScreenState::addScreenParams(std::vector<Ui::ScreenParamValue>& params) {
    params.push_back(N::LabelFormatter.value(labelFormatter()));
    addCommonParams(params);
    params.push_back(N::PersistCommand.value(persistCommand()));
    params.push_back(N::ShowPersistence.value(m_persistence));
    params.push_back(N::ReadingMin.value(markText(m_readingMin)));
    params.push_back(N::ReadingMax.value(markText(m_readingMax)));
}

void UiManagerNeedleScreenState::show() {
    // Must come before the parameters are built: the mark texts are formatted at the range
    // exponent.
    refreshExponents();
    std::vector<Ui::ScreenParamValue> params;
    addScreenParams(params);
    const bool full = ConfigurationManager::featureSet() == ConfigurationManager::featureSet2;
    showScreen(std::make_unique<ToUiModule::SetScreen>(full ? Ui::Screens::needle : Ui::Screens::vtNeedle,
                                                       std::move(params)));
    ConfigurationManager::setMeasurementScreen(ReadingScreen::needle);
}

std::wstring UiManagerNeedleScreenState::markText(double value) {
    return std::isfinite(value) ? formatReading(value, rangeExponent).digits : std::wstring();
}

void UiManagerNeedleScreenState::sendMinMax() {
    sendParams({N::ReadingMin.value(markText(m_readingMin)), N::ReadingMax.value(markText(m_readingMax))});
}

void UiManagerNeedleScreenState::sampleReceived() {
    UiManagerMeasurementScreenState::sampleReceived();
    const double value = out().latestSample().value;
    // Infinite and NaN samples are kept out, since markText() would show such a mark as empty.
    if (!m_persistence || !std::isfinite(value)) return;
    if (widenMarks(value, m_readingMin, m_readingMax)) sendMinMax();
}

void UiManagerNeedleScreenState::updateScale() {
    // The labels follow a new range exponent, units or display mode.
    sendParams({N::LabelFormatter.value(labelFormatter())});
    UiManagerMeasurementScreenState::updateScale();
    if (!m_persistence) return;
    // Marks from the old scale are dropped; the next finite sample sets both again through
    // widenMarks().
    m_readingMin = m_readingMax = NaN;
    sendMinMax();
}
