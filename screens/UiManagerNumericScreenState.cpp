/*
 * Shows the reading together with running statistics that the instrument core keeps; this screen
 * only formats them. Each updated reading passes through the base class first and then refreshes
 * the statistics fields. A settings change blanks those fields before the base class handles it,
 * and the total is requested on entry and released on exit.
 */
#include "screens/UiManagerNumericScreenState.h"

#include <boost/format.hpp>
#include <cmath>

#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"
#include "sensor/MeasuringModeValues.h"

namespace {
namespace N = Ui::Params::Numeric;
}  // namespace

std::wstring UiManagerNumericScreenState::countText(std::int64_t n) {
    // Counts below 1000 are printed exactly; from 1000 on the automatic format shortens them with
    // a prefix, so one more reading need not change the text.
    if (n < 1000) return (boost::wformat(L"%d") % n).str();
    return NumberFormat::formatAuto(static_cast<double>(n), L"").toString();
}

void UiManagerNumericScreenState::enter() {
    UiManagerMeasurementScreenState::enter();
    // Paired with the call in exit(): the core keeps this total only while the screen asks for it.
    out().setShowTotal(true);
}

void UiManagerNumericScreenState::exit() {
    UiManagerMeasurementScreenState::exit();
    out().setShowTotal(false);
}

void UiManagerNumericScreenState::addScreenParams(std::vector<Ui::ScreenParamValue>& params) {
    addCommonParams(params);
    // The key only resets the core's statistics; the fields follow when the next reading calls
    // updateStatistics().
    params.push_back(N::ResetCommand.value(
        Ui::Command(StringManager::getString(Strings::Reset), false, addCommand([this] { out().resetStatistics(); }))));
}

void UiManagerNumericScreenState::show() {
    refreshExponents();
    std::vector<Ui::ScreenParamValue> params;
    addScreenParams(params);
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(L"Numeric"), std::move(params)));
    ConfigurationManager::setMeasurementScreen(ReadingScreen::numeric);
}

void UiManagerNumericScreenState::updateReading(std::vector<Ui::ScreenParamValue>& params) {
    UiManagerMeasurementScreenState::updateReading(params);
    // The mode setting is checked for presence first, because currentMeasuringMode() returns 1
    // when the head has none, and that default must not be taken for a real mode. The pyroelectric
    // head type shows the total whatever its mode.
    const bool total = out().headType() == core::headPyroelectricCp ||
                       (out().settings().measuringMode && currentMeasuringMode() == MeasuringModeValues::Energy);
    params.push_back(N::ShowTotal.value(total));
}

void UiManagerNumericScreenState::readingUpdated() {
    UiManagerMeasurementScreenState::readingUpdated();
    updateStatistics();
}

void UiManagerNumericScreenState::updateStatistics() {
    // One copy is taken for the whole refresh, so all six fields describe the same set of
    // readings.
    const UiManagerOutInterface::Statistics s = out().statistics();
    std::vector<Ui::ScreenParamValue> params;
    const auto add = [&](const Ui::ScreenParam<Ui::UiString>& param, double value) {
        // A field without a value yet keeps its text.
        if (std::isfinite(value)) params.push_back(param.value(formatReading(value, atLeastRangeExponent).toString()));
    };
    add(N::MaxValue, s.maximum);
    add(N::MinValue, s.minimum);
    add(N::ReadingAverageValue, s.mean);
    add(N::StdValue, s.standardDeviation);
    // Unlike the four values above, the counts are sent on every refresh, so a count of 0 is shown
    // too.
    params.push_back(N::OverrangeValue.value(countText(static_cast<std::int64_t>(s.overrangeCount))));
    params.push_back(N::TotalValue.value(countText(static_cast<std::int64_t>(s.count))));
    // A routine refresh keeps the sequence, so that a key press on its way is not dropped.
    sendParams(std::move(params));
}

void UiManagerNumericScreenState::settingsChanged() {
    // The fields are blanked explicitly because updateStatistics() skips values that are not
    // finite; without this, texts from the old settings would stay until new values arrive.
    sendParams({N::MaxValue.value(std::wstring()), N::MinValue.value(std::wstring()),
                N::ReadingAverageValue.value(std::wstring()), N::StdValue.value(std::wstring()),
                N::OverrangeValue.value(std::wstring(L"0")), N::TotalValue.value(std::wstring(L"0"))});
    UiManagerMeasurementScreenState::settingsChanged();
}
