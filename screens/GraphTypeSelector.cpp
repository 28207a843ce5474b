/*
 * Offers the display forms that suit the present measuring mode and feature set, and carries out a
 * choice. addParams() takes table indices from offeredRows(), registers one command per row with
 * the owner and sends captions, help texts and the selected place as lists in the same order. A
 * command later calls choose(), which stores the row's code through the table's setter and then
 * either has the owner show the measurement screen or updates the row in place. Table index and
 * menu index differ once rows are filtered out, so each command carries both.
 */
#include "screens/GraphTypeSelector.h"

#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"
#include "sensor/MeasuringModeValues.h"

namespace {
namespace P = Ui::Params::DisplaySettings;
}  // namespace

const std::vector<GraphTypeSelector::Row>& GraphTypeSelector::table() {
    using C = ConfigurationManager;
    using namespace ReadingScreen;
    using namespace Strings;
    // In the mask, 0x01 to 0x10 are the mode bits that offeredRows() picks from, and 0x20 marks
    // the rows that stay under featureSet1. The two rows without getter and setter can be listed,
    // but choosing them changes nothing.
    static const std::vector<Row> rows{
        {barGraph, 0x21, Bargraph, PresentMeasurementOnAGraduated, &C::measurementScreen, &C::setMeasurementScreen},
        {needle, 0x21, Needle, SimulatedAnalogNeedleWithOption, &C::measurementScreen, &C::setMeasurementScreen},
        {lineGraph, 0x01, Line, GraphLaserOutputAsA, &C::measurementScreen, &C::setMeasurementScreen},
        {numeric, 0x01, Statistics, LargeNumericDisplayWithStatistics, &C::measurementScreen, &C::setMeasurementScreen},
        {passFail, 0x01, PassFail, ShowWarningWhenReadingIs, &C::measurementScreen, &C::setMeasurementScreen},
        {pulseChart, 0x01, PulseChart, DisplayReadingsAsBarsWith, &C::measurementScreen, &C::setMeasurementScreen},
        {position, 0x26, Position, ShowPositionAndSizeOf, &C::positionScreen, &C::setPositionScreen},
        {absolutePosition, 0x24, AbsolutePosition, ShowPositionOfLaserSpot, &C::positionScreen, &C::setPositionScreen},
        {stability, 0x06, Stability, HistoricalTrackingOfPositionOver, &C::positionScreen, &C::setPositionScreen},
        {exposure, 0x08, Exposure, SumTheTotalEnergyOf, nullptr, nullptr},
        {dosage, 0x30, Dosage, SumIrradianceMeasurementsOverTime, nullptr, nullptr},
    };
    return rows;
}

std::vector<std::size_t> GraphTypeSelector::offeredRows() {
    std::vector<std::size_t> offered;
    const MeasuringModeSetting* setting = m_owner.out().settings().measuringMode;
    if (!setting) return offered;
    std::uint32_t mask = 1;
    switch (setting->currentMode()) {
    case MeasuringModeValues::Track: mask = m_owner.out().hasPosition() ? 4 : 2; break;
    case MeasuringModeValues::Exposure: mask = 8; break;
    case MeasuringModeValues::Dosage: mask = 16; break;
    default: break;
    }
    if (ConfigurationManager::featureSet() == ConfigurationManager::featureSet1) mask |= 0x20;
    // Every bit of the mask must be in the row, not just one. Track with a position under
    // featureSet1 gives 4 | 0x20 = 0x24: the rows with 0x26 and 0x24 pass, while 0x06 lacks 0x20
    // and is left out.
    for (std::size_t i = 0; i < table().size(); ++i)
        if ((table()[i].modeMask & mask) == mask) offered.push_back(i);
    return offered;
}

void GraphTypeSelector::addParams(std::vector<Ui::ScreenParamValue>& params) {
    if (!m_owner.out().settings().measuringMode) return;
    std::vector<Ui::Command> commands;
    boost::container::vector<Ui::UiString> helps;
    std::size_t selected = 0;
    const std::vector<std::size_t> offered = offeredRows();
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const Row& row = table()[offered[i]];
        const std::size_t tableRow = offered[i];
        const std::uint32_t id = m_owner.addCommand([this, tableRow, i] { choose(tableRow, i); });
        commands.emplace_back(StringManager::getString(row.nameId), false, id);
        helps.emplace_back(StringManager::getString(row.helpId));
        // When no offered row matches the stored code, or the row has no getter, the selection
        // stays at the first entry.
        if (row.get && row.get() == row.code) selected = i;
    }
    // The basic set offers nothing in the exposure mode: an empty name then.
    params.push_back(P::GraphTypeValue.value(commands.empty() ? std::wstring() : commands[selected].caption));
    params.push_back(P::GraphTypeIndex.value(static_cast<double>(selected)));
    params.push_back(P::GraphTypeCommands.value(commands));
    params.push_back(P::HasMultipleGraphTypes.value(commands.size() > 1));
    params.push_back(P::GraphTypeHelps.value(helps));
}

void GraphTypeSelector::choose(std::size_t rowIndex, std::size_t index) {
    if (rowIndex >= table().size()) return;
    const Row& row = table()[rowIndex];
    // Choosing the form already in force ends here, so the screen is not built again for nothing.
    if (!row.get || !row.set || row.get() == row.code) return;
    row.set(row.code);
    if (m_switchScreen) {
        m_owner.showMeasurementScreen();
        return;
    }
    std::vector<Ui::ScreenParamValue> params{P::GraphTypeIndex.value(static_cast<double>(index)),
                                             P::GraphTypeValue.value(StringManager::getString(row.nameId))};
    m_owner.updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}
