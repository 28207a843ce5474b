/*
 * Lets the user pick one of the connected head's calibration factors, edit it with a live preview,
 * and save it. The options screen remembers a choice and opens either the response wizard or the
 * factor screen. Both of those rest on the calibration base, whose m_currentFactor is the factor
 * to be held and m_adjustedFactor the edited one. Digits from the editor change only the adjusted
 * factor; saving makes it current. On exit the base compares the module's factor with the current
 * one and writes the current one back if they differ, so m_currentFactor must follow each
 * successful save.
 */
#include "screens/UiManagerCalibrationScreenStates.h"

#include <array>
#include <boost/format.hpp>
#include <cmath>

#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "screens/ScreenParams.h"
#include "screens/UiManagerCalibrateResponseScreenState.h"
#include "sensor/MeasuringModeValues.h"
#include "sensor/Setting.h"

namespace {

namespace O = Ui::Params::CalibrationOptions;
namespace C = Ui::Params::CalibrationFactor;
namespace R = Ui::Params::Reading;
using Params = std::vector<Ui::ScreenParamValue>;

// The module keeps a factor in ten-thousandths.
constexpr double factorUnits = 10000;
// The editor's whole part is one digit.
constexpr double largestWholePart = 9;

// A row's position must equal its id, because calFactorRow() and the screens find a factor by
// index. A row out of place would pair a factor with another one's label and measuring mode.
const std::array<CalFactorRow, calFactorCount>& rows() {
    using namespace MeasuringModeValues;
    static const std::array<CalFactorRow, calFactorCount> table{{
        {calThermoOverall, &O::HasSensitivity, &O::SetSensitivityCal, Strings::CalFactorLabel, Power},
        {calPowerWithLaser, &O::HasPowerWithLaser, &O::SetPowerWithLaserCal, Strings::LaserFactorLabel, Power},
        {calEnergy, &O::HasEnergy, &O::SetEnergyCal, Strings::EnergyFactorLabel, Energy},
        {calResponse, &O::HasResponse, &O::SetResponseCal, Strings::ResponseFactorLabel, 0},
        {calPhotoOverall, &O::HasPhotoOverallFactor, &O::SetPhotoOverallCal, Strings::CalFactorLabel, Power},
        {calPyroOverall, &O::HasPyroOverallFactor, &O::SetPyroOverallCal, Strings::OverallFactorLabel, Energy},
        {calEnergyWithLaser, &O::HasEnergyWithLaser, &O::SetEnergyWithLaserCal, Strings::LaserFactorLabel, Energy},
    }};
    return table;
}

std::wstring text(std::uint16_t id) { return StringManager::getString(id); }

// Four decimals and an exponent, so 0.00012345 reads 1.2345E-04. NaN and infinity give an empty
// text, which blanks the field.
std::wstring scientific(double x) {
    if (!std::isfinite(x)) return {};
    return (boost::wformat(L"%5.4E") % x).str();
}

// The same value in the module's units: what it would store for each.
bool sameInModule(double a, double b) { return std::llround(a * factorUnits) == std::llround(b * factorUnits); }

}  // namespace

// The id is unsigned, so one comparison covers the whole range; callers must expect null for an id
// of calFactorCount or above.
const CalFactorRow* calFactorRow(std::uint32_t id) { return id < calFactorCount ? &rows()[id] : nullptr; }

std::wstring factorText(double factor) {
    if (!std::isfinite(factor)) return {};
    return (boost::wformat(L"%5.4f") % factor).str();
}

// ---- The options ------------------------------------------------------------

UiManagerCalibrationOptionsScreenState::UiManagerCalibrationOptionsScreenState(UiManager& manager)
    : State(manager, UiManager::CalibrationOptionsScreen) {}

void UiManagerCalibrationOptionsScreenState::show() {
    const AmManager::CalibrationFactorTable& factors = out().calibrationFactors();
    Params params{Ui::Params::Status::PowerStatus.value(out().powerStatus())};
    int count = 0;
    for (const CalFactorRow& row : rows()) {
        // The table holds a null pointer for a factor the head lacks. Its flag is still sent, as
        // false, but it gets no command and cannot become the selection.
        const bool has = factors[row.id] != nullptr;
        params.push_back(row.has->value(has));
        if (!has) continue;
        ++count;
        // The last one offered stays chosen, as the list shows it.
        m_selection = row.id;
        const CalFactorId id = row.id;
        // Choosing a factor only records its id; the next screen opens when choose() runs from the
        // Continue command.
        params.push_back(row.set->value(Ui::Command(std::wstring(), addCommand([this, id] { m_selection = id; }))));
    }
    // With a single factor there is nothing to choose between: the loop has already selected it,
    // and Continue opens it directly.
    params.push_back(O::HasMultipleProcs.value(count > 1));
    params.push_back(O::ChooseFactorCommand.value(Ui::Command(text(Strings::Continue), addCommand([this] { choose(); }))));
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::calibrationOptions, std::move(params)));
}

void UiManagerCalibrationOptionsScreenState::choose() {
    // A head without factors, or one that lost the chosen factor meanwhile, opens nothing.
    if (!m_selection || !out().calibrationFactors()[*m_selection]) return;
    // The response factor must go to its wizard, since the factor screen's show() rejects that id.
    if (*m_selection == calResponse)
        manager().setState(std::make_unique<UiManagerCalibrateResponseScreenState>(manager()));
    else
        manager().setState(std::make_unique<UiManagerCalibrateFactorScreenState>(manager(), *m_selection));
}

// ---- The calibration base ---------------------------------------------------

UiManagerCalibrationBase::FactorParts UiManagerCalibrationBase::split(double factor) {
    // A negative, NaN or infinite factor has no digits to edit, so the editor gets 0 and 0.
    if (!std::isfinite(factor) || factor < 0) return {0, 0};
    // Rounding to whole units comes before the split, so both parts stem from one rounded number:
    // 1.23456 becomes 12346 units, then 1 and 2346.
    const double units = std::floor(factor * factorUnits + 0.5);
    const double whole = std::min(std::floor(units / factorUnits), largestWholePart);
    // The decimals are capped too, because a whole part cut to 9 leaves a large remainder: 12.5 is
    // 125000 units, the remainder 35000 is cut to 9999, and the editor shows 9.9999.
    return {whole, std::min(units - whole * factorUnits, factorUnits - 1)};
}

UiManagerCalibrationBase::UiManagerCalibrationBase(UiManager& manager, CalFactorId id)
    : UiManagerMeasurementScreenState(manager, true), m_id(id) {}

CalibrationFactor* UiManagerCalibrationBase::factor() {
    return m_id < calFactorCount ? out().calibrationFactors()[m_id] : nullptr;
}

void UiManagerCalibrationBase::splitAdjustedFactor() {
    const FactorParts parts = split(m_adjustedFactor);
    m_integerPart = parts.whole;
    m_fractionDigits = parts.decimals;
}

void UiManagerCalibrationBase::leaveAutomaticRange() {
    RangeSetting* range = out().settings().range;
    // Indexes below indexOffset() are the automatic ranges, so with an offset of 1 an index of 0
    // moves to 1. An offset of 0 means there are none, and a fixed range is left alone. The cast
    // keeps the comparison signed.
    if (range && range->indexOffset() > 0 && static_cast<std::int64_t>(range->currentIndex()) < range->indexOffset())
        range->select(static_cast<std::uint32_t>(range->indexOffset()));
}

void UiManagerCalibrationBase::enter() {
    leaveAutomaticRange();
    UiManagerMeasurementScreenState::enter();
}

void UiManagerCalibrationBase::exit() {
    UiManagerMeasurementScreenState::exit();
    // A factor tried in the module and not saved is put back (and kept).
    CalibrationFactor* f = factor();
    // Without a factor there is nothing to write to, and without a finite current factor there is
    // no known value to put back.
    if (!f || !std::isfinite(m_currentFactor)) return;
    const double held = f->get();
    // Comparing in module units avoids a needless write for a difference the module cannot hold:
    // 1.00001 and 1.00004 are both 10000. A held value that is not finite counts as different and
    // is overwritten.
    if (std::isfinite(held) && sameInModule(held, m_currentFactor)) return;
    f->set(m_currentFactor, true);
}

// Runs after a setting changed while the screen is up. updateReading() is virtual, so on the
// factor screen this also reloads the factor from the head and sets the editor back to it,
// dropping digits not yet saved.
void UiManagerCalibrationBase::settingsChanged() {
    // The screen stays whatever the mode: it chose the mode itself.
    leaveAutomaticRange();
    refreshExponents();
    Params params;
    updateReading(params);
    showScreen(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

std::wstring UiManagerCalibrationBase::adjustedSensitivityText() const {
    // An edited factor of 0 previews nothing rather than an endless sensitivity.
    if (m_adjustedFactor == 0) return {};
    // The sensitivity goes inversely with the factor: 2.0000E-04 at a factor of 1 previews as
    // 1.6000E-04 at 1.25.
    return scientific(m_sensitivity * m_currentFactor / m_adjustedFactor);
}

void UiManagerCalibrationBase::handleScreenParamChanged(const FromUiModule::ScreenParamChanged& message) {
    // The base handler goes first so that the bound whole part and decimals hold the new digits
    // when they are joined below. Parts 1 and 2346 give 1.2346.
    UiManagerMeasurementScreenState::handleScreenParamChanged(message);
    m_adjustedFactor = m_integerPart + m_fractionDigits * 0.0001;
    // The adjusted reading is not sent here; readingUpdated() computes it from the new factor at
    // the next reading.
    sendParams({C::AdjustedFactorValue.value(factorText(m_adjustedFactor)),
                C::AdjustedSensitivityValue.value(adjustedSensitivityText())});
}

void UiManagerCalibrationBase::saveFactor(double value) {
    CalibrationFactor* f = factor();
    // If set() returns false, m_currentFactor keeps the earlier value, and that is what exit()
    // will hold the module to.
    if (!f || !f->set(value, true)) return;
    // The module answers later: until then get() is the earlier factor, and
    // leaving meanwhile would put that one back over the saved one.
    m_currentFactor = value;
    sendParams({C::CurrentFactorValue.value(factorText(m_currentFactor)),
                C::AdjustedSensitivityValue.value(adjustedSensitivityText())});
}

// ---- The factor screen ------------------------------------------------------

UiManagerCalibrateFactorScreenState::UiManagerCalibrateFactorScreenState(UiManager& manager, CalFactorId id)
    : UiManagerCalibrationBase(manager, id) {}

void UiManagerCalibrateFactorScreenState::show() {
    refreshExponents();
    const CalFactorRow* row = calFactorRow(m_id);
    // The response factor is refused because it has its own wizard and its row names no measuring
    // mode. Nothing is shown in either case.
    if (!row || m_id == calResponse) {
        platform::debugPrint(L"Invalid calibration factor\r\n");
        return;
    }
    MeasuringModeSetting* mode = out().settings().measuringMode;
    // The mode is selected only when it differs, so showing the screen again in the right mode
    // changes no setting.
    if (mode && mode->currentMode() != row->measuringMode) mode->selectMode(row->measuringMode);

    Params params;
    addCommonParams(params);
    params.push_back(C::CanChangeSettings.value(true));
    // Here the flags name the factor being edited, not those the head has as on the options
    // screen, so just one of them is true.
    for (const CalFactorRow& r : rows()) params.push_back(r.has->value(r.id == m_id));
    params.push_back(C::CalFactorText.value(text(row->label)));
    params.push_back(
        C::SaveCalFactorCommand.value(Ui::Command(text(Strings::Save), addCommand([this] { saveFactor(m_adjustedFactor); }))));
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::calibrationFactor, std::move(params)));
}

// Loads the factor state from the head and starts the edit afresh. The previews in
// readingUpdated() and adjustedSensitivityText() depend on the members set here.
void UiManagerCalibrateFactorScreenState::updateReading(Params& params) {
    UiManagerMeasurementScreenState::updateReading(params);
    CalibrationFactor* f = factor();
    // NaN stands for no factor: its texts come out empty, the editor shows zeros, and exit()
    // writes nothing back.
    m_currentFactor = f ? f->get() : std::nan("");
    params.push_back(C::CurrentFactorValue.value(factorText(m_currentFactor)));
    m_sensitivity = 0;
    if (m_id == calThermoOverall) {
        // The cast gives null both for a null factor and for one of another type; the sensitivity
        // is then NaN and shows as empty.
        const auto* thermo = dynamic_cast<const ThermoCalibrationFactor*>(f);
        m_sensitivity = thermo ? thermo->sensitivity() : std::nan("");
        params.push_back(C::CurrentSensitivityValue.value(scientific(m_sensitivity)));
    }
    m_adjustedFactor = m_currentFactor;
    // The parts must be worked out before they are bound below, or the editor would start from the
    // digits of the previous factor.
    splitAdjustedFactor();
    params.push_back(bind(C::AdjustedFactorBeforeDot, m_integerPart));
    params.push_back(bind(C::AdjustedFactorAfterDot, m_fractionDigits));
    params.push_back(C::AdjustedFactorValue.value(factorText(m_adjustedFactor)));
    // The adjusted factor equals the current one at this point, so the sensitivity is sent
    // unscaled, which also avoids dividing by a factor of 0.
    params.push_back(C::AdjustedSensitivityValue.value(scientific(m_sensitivity)));
}

void UiManagerCalibrateFactorScreenState::readingUpdated() {
    const Sample r = out().processedReading();
    FormattedValue value, adjusted;
    // An over-range reading still shows its number; with other statuses both texts stay as
    // constructed. The preview scales by the ratio of the factors: 10 at a current factor of 1
    // shows as 10.5 when 1.05 is entered.
    if (r.status == ReadingStatus::Valid || r.status == ReadingStatus::OverRange) {
        const std::wstring units = out().readingUnits();
        value = NumberFormat::formatValue(r.value, m_rawRangeExponent, units);
        // No preview through a factor of 0: it would divide by it.
        if (m_currentFactor != 0 && std::isfinite(m_currentFactor))
            adjusted = NumberFormat::formatValue(r.value * m_adjustedFactor / m_currentFactor, m_rawRangeExponent, units);
    }
    sendParams({R::NumericReading.value(value.digits), R::ReadingUnits.value(value.unit),
                C::AdjustedReading.value(adjusted.digits)});
}
