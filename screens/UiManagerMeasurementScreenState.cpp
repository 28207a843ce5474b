/*
 * Turns the measuring data behind out() into the texts, numbers and commands of a reading screen.
 * enter() starts the measurement and calls show(), which here only works out the two display
 * exponents; exit() stops it. updateReading() builds the full set of reading parameters, while the
 * refresh and updated methods send small pieces as data arrives. The scale texts use
 * m_rangeExponent and the offset text uses m_rawRangeExponent, so refreshExponents() has to run
 * before values are formatted for a new range. The commands are toggles: a handler changes the
 * state, sends the affected values and then a rebuilt command.
 */
#include "screens/UiManagerMeasurementScreenState.h"

#include <boost/format.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/ConfigurationManager.h"
#include "core/HeadType.h"
#include "core/ReadingScreenCode.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "screens/ScreenParams.h"

namespace {

namespace R = Ui::Params::Reading;
namespace F = Ui::Params::FunctionSettings;

using Params = std::vector<Ui::ScreenParamValue>;

// Added to the reading units in display mode 5, for the reading and its placeholder alike, so "W"
// becomes "W/cm²".
const std::wstring perSquareCentimetre = L"/cm\u00B2";

std::wstring joined(const FormattedValue& value) { return value.digits + value.unit; }

}  // namespace

// For a head that is not a power head the text stays empty, but the parameter is still added, so
// the view gets a value in both cases.
void addSensorInfo(UiManagerOutInterface& out, Params& params) {
    std::wstring info;
    if (out.isPowerHead())
        info = out.sensorName() + L" " + StringManager::getString(Strings::SNLabel) + L" " + out.sensorSerialNumber();
    params.push_back(Ui::Params::SensorLine::SensorInfo.value(info));
}

UiManagerMeasurementScreenState::UiManagerMeasurementScreenState(UiManager& manager, bool calibrationRows)
    : State(manager, UiManager::MeasurementScreen),
      m_calibrationRows(calibrationRows),
      m_graphTypes(*this, true),
      m_settingsRows(*this) {}

UiManagerMeasurementScreenState::~UiManagerMeasurementScreenState() = default;

// Gives 1 when the settings hold no measuring mode. enter() keeps the result, and
// settingsChanged() compares against it to tell a change of mode from other changes.
std::uint32_t UiManagerMeasurementScreenState::currentMeasuringMode() {
    const MeasuringModeSetting* setting = out().settings().measuringMode;
    return setting ? setting->currentMode() : 1;
}

// Modes 0 to 5 pass through. A larger one is logged and becomes 0, which takes the default branch
// in formatReading() and readingPlaceholder().
std::uint32_t UiManagerMeasurementScreenState::displayMode() {
    const std::uint32_t mode = out().activeFunction();
    if (mode <= 5) return mode;
    // The Brain thread carries on with plain readings rather than halt.
    platform::debugPrint(L"UiManagerMeasurementScreenState: readingDisplayMode() failed! (%u)\r\n", mode);
    return 0;
}

void UiManagerMeasurementScreenState::enter() {
    m_measuringMode = currentMeasuringMode();
    m_rangeExponent = 0;
    m_rawRangeExponent = 0;
    m_showReadingLevel = ConfigurationManager::showReadingLevel() != 0;
    ConfigurationManager::ReadingLevels levels;
    ConfigurationManager::readingLevels(levels);
    // The stored levels are percentages, while readingLevel() compares shares of the range, so a
    // level of 80 becomes 0.8.
    m_levelThresholds[0] = levels.low / 100.0;
    m_levelThresholds[1] = levels.middle / 100.0;
    m_levelThresholds[2] = levels.high / 100.0;
    // The thresholds are in place before the measurement starts, so a refresh that follows can
    // already grade its value.
    out().startMeasurement(1);
    show();
}

void UiManagerMeasurementScreenState::exit() { out().stopMeasurement(); }

void UiManagerMeasurementScreenState::show() { refreshExponents(); }

// Stretches the pair of marks to take in value and tells whether either moved. NaN marks count as
// not yet set: a first value of 5 sets both to 5, a following 3 moves only min, and a 4 after that
// moves nothing and returns false.
bool UiManagerMeasurementScreenState::widenMarks(double value, double& min, double& max) {
    bool moved = false;
    if (std::isnan(min) || value < min) {
        min = value;
        moved = true;
    }
    if (std::isnan(max) || value > max) {
        max = value;
        moved = true;
    }
    return moved;
}

void UiManagerMeasurementScreenState::sendParams(Params params) {
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

// Gathers all that the formatReading() overload with a format argument depends on, so that
// overload asks nothing of out().
UiManagerMeasurementScreenState::ReadingFormat UiManagerMeasurementScreenState::readingFormat() {
    return ReadingFormat{displayMode(), out().readingUnits(), m_rangeExponent, std::isfinite(out().dbOffset())};
}

FormattedValue UiManagerMeasurementScreenState::formatReading(double value, int rule) {
    return formatReading(readingFormat(), value, rule);
}

// Modes 1, 2, 4 and 5 fix the format and ignore rule; the others honour it. ownExponent lets
// formatAuto() choose the prefix from the value, atLeastRangeExponent hands the range's exponent
// to formatAtLeast(), and the remaining case uses the range's exponent as it is, so the prefix
// stays put while a reading moves within one range.
FormattedValue UiManagerMeasurementScreenState::formatReading(const ReadingFormat& format, double value, int rule) {
    switch (format.displayMode) {
    // Once a dB offset is applied the number is relative to that offset, so its unit is dB;
    // without one it is an absolute level in dBm.
    case 1: return NumberFormat::formatTwoDecimals(value, format.dbOffset ? L"dB" : L"dBm");
    case 2: return NumberFormat::formatAuto(value, format.units);
    case 4: return NumberFormat::formatWithoutPrefix(value);
    case 5: return NumberFormat::formatValue(value, format.rangeExponent, format.units + perSquareCentimetre);
    default:
        if (rule == ownExponent) return NumberFormat::formatAuto(value, format.units);
        if (rule == atLeastRangeExponent) return NumberFormat::formatAtLeast(value, format.units, format.rangeExponent);
        return NumberFormat::formatValue(value, format.rangeExponent, format.units);
    }
}

// Formats in the plain reading units with the raw range's exponent, whatever the display mode. The
// offset text is built the same way.
std::wstring UiManagerMeasurementScreenState::valueText(double value) {
    return joined(NumberFormat::formatValue(value, m_rawRangeExponent, out().readingUnits()));
}

// Follows the units of formatReading() mode by mode, so the placeholder matches the reading it
// stands in for. Mode 2 has no case of its own and shares the default.
FormattedValue UiManagerMeasurementScreenState::readingPlaceholder() {
    switch (displayMode()) {
    case 1: return NumberFormat::placeholderDbmReading();
    case 4: return NumberFormat::placeholderPlainReading();
    case 5: return NumberFormat::placeholderReading(out().readingUnits() + perSquareCentimetre);
    default: return NumberFormat::placeholderReading(out().readingUnits());
    }
}

// Grades a value by its share of the current range: 0 for NaN, otherwise 1 to 4. With thresholds
// 0.1, 0.5 and 0.9 and a range of 10, a value of 6 has the share 0.6 and gets level 3. A share
// equal to a threshold belongs to the level above it.
double UiManagerMeasurementScreenState::readingLevel(double value) {
    if (std::isnan(value)) return 0.0;
    const double x = value / out().currentRangeScale().value;
    if (x < m_levelThresholds[0]) return 1.0;
    if (x < m_levelThresholds[1]) return 2.0;
    if (x < m_levelThresholds[2]) return 3.0;
    return 4.0;
}

// Zoom limits take precedence over the range. A logarithmic scale has no zero to start from, so
// mode 1 begins 10 below the scale value of range 0: a value of -20 there gives -30.
double UiManagerMeasurementScreenState::scaleMin() {
    if (m_zoomLimits) return m_zoomLimits->min;
    if (displayMode() == 1) return out().rangeScaleAt(0).value - 10.0;
    return 0.0;
}

double UiManagerMeasurementScreenState::scaleMax() {
    if (m_zoomLimits) return m_zoomLimits->max;
    if (displayMode() == 1) return out().rangeScale().value;
    return out().currentRangeScale().value;
}

std::wstring UiManagerMeasurementScreenState::scaleText(double value) { return scaleText(readingFormat(), value); }

// Drops the zeros that end a fraction, then the point if nothing follows it: "3.000" becomes "3"
// and "0.50" becomes "0.5". The search for a point comes first because without it "30" would lose
// its zero. The unit is left out.
std::wstring UiManagerMeasurementScreenState::scaleText(const ReadingFormat& format, double value) {
    std::wstring digits = formatReading(format, value, rangeExponent).digits;
    if (digits.find(L'.') != std::wstring::npos) {
        while (!digits.empty() && digits.back() == L'0') digits.pop_back();
        if (!digits.empty() && digits.back() == L'.') digits.pop_back();
    }
    return digits;
}

std::wstring UiManagerMeasurementScreenState::frequencyText(double hz) {
    return joined(NumberFormat::formatValue(hz, NumberFormat::prefixExponent(hz, 5000), L"Hz"));
}

// Takes one exponent from the range as displayed and one from its raw value. When the first
// changes, the zoom is dropped too, since its limits were taken around a value on the old scale.
void UiManagerMeasurementScreenState::refreshExponents() {
    const int previous = m_rangeExponent;
    const Sample range = out().currentRangeScale();
    m_rangeExponent = NumberFormat::decompose(range.value).exponent;
    m_rawRangeExponent = NumberFormat::decompose(range.rawValue).exponent;
    if (m_rangeExponent != previous) m_zoomLimits.reset();
}

// Adds what a reading screen needs beyond the readings, then the readings themselves. The
// updateReading() part stands apart because settingsChanged() sends it alone.
void UiManagerMeasurementScreenState::addCommonParams(Params& params) {
    addSensorInfo(out(), params);
    params.push_back(Ui::Params::Status::PowerStatus.value(out().powerStatus()));
    params.push_back(R::ShowSettings.value(ConfigurationManager::settingsHidden() == 0));
    m_graphTypes.addParams(params);
    updateReading(params);
}

// Relies on exponents that are up to date, so callers run refreshExponents() first, as
// settingsChanged() does. The commands are built anew here as well, with the on or off state of
// this moment.
void UiManagerMeasurementScreenState::updateReading(Params& params) {
    m_settingsRows.addSensorRows(params, m_calibrationRows);
    // The settings panel shows the instrument's line frequency and analog output too.
    m_settingsRows.addLineFrequencyRows(params);
    m_settingsRows.addAnalogOutputRows(params);
    addOffsetParams(params);
    addFunctionParams(params);
    const FormattedValue reading = formatReading(out().processedReading().value, rangeExponent);
    params.push_back(R::NumericReading.value(reading.digits));
    params.push_back(R::ReadingUnits.value(reading.unit));
    const FormattedValue placeholder = readingPlaceholder();
    params.push_back(R::ReadingPlaceHolder.value(placeholder.digits));
    params.push_back(R::UnitsPlaceHolder.value(placeholder.unit));
    params.push_back(R::ReadingWithUnitsPlaceholder.value(joined(placeholder)));
    // Frequency, status and both levels begin empty or at 0. frequencyUpdated(), graphicRefresh()
    // and numericRefresh() fill them in later.
    params.push_back(R::Frequency.value(std::wstring()));
    params.push_back(R::EnergyReady.value(out().isEnergyReady()));
    params.push_back(R::ReadingStatus.value(std::wstring()));
    params.push_back(R::NumericReadingLevel.value(0.0));
    params.push_back(R::GraphicReading.value(out().processedReading().value));
    params.push_back(R::GraphicReadingLevel.value(0.0));
    const double min = scaleMin();
    const double max = scaleMax();
    params.push_back(R::ScaleMin.value(min));
    params.push_back(R::ScaleMax.value(max));
    params.push_back(R::ScaleMinText.value(scaleText(min)));
    params.push_back(R::ScaleMaxText.value(scaleText(max)));
    params.push_back(R::ZoomCommand.value(zoomCommand()));
    params.push_back(R::OffsetCommand.value(offsetCommand()));
    params.push_back(R::dBOffsetCommand.value(dbOffsetCommand()));
    params.push_back(R::OffsetPlaceholder.value(joined(NumberFormat::placeholderReading(out().readingUnits()))));
}

void UiManagerMeasurementScreenState::updateScale() {
    const double min = scaleMin();
    const double max = scaleMax();
    sendParams({R::ScaleMin.value(min), R::ScaleMax.value(max), R::ScaleMinText.value(scaleText(min)),
                R::ScaleMaxText.value(scaleText(max))});
}

// The on state is fixed when the Command is built, so the handler has to send a fresh one after
// changing m_zoomLimits. Clearing the limits brings scaleMin() and scaleMax() back to the range.
Ui::Command UiManagerMeasurementScreenState::zoomCommand() {
    const std::uint32_t id = addCommand([this] {
        if (m_zoomLimits) {
            m_zoomLimits.reset();
        } else {
            const double value = out().latestSample().value;
            // Without a sample, or a scale (no measurement running), there is
            // nothing to zoom into, and the scale shown stays.
            if (!std::isfinite(value) || !(scaleMax() > scaleMin())) {
                // Sent although nothing changed, so the view is told again that zoom is off.
                sendParams({R::ZoomCommand.value(zoomCommand())});
                return;
            }
            // No limits are set in this branch, so both calls give the full range. The window
            // reaches a tenth of it to each side of the sample: on a scale from 0 to 10 a sample
            // of 4 gives h = 1 and limits of 3 and 5.
            const double h = (scaleMax() - scaleMin()) * 0.1;
            m_zoomLimits = ZoomLimits{value - h, value + h};
        }
        updateScale();
        sendParams({R::ZoomCommand.value(zoomCommand())});
    });
    return Ui::Command(StringManager::getString(Strings::Zoom), m_zoomLimits.has_value(), id);
}

// A finite offset() means one is active, so the handler clears it, and otherwise applies one.
// Offset texts and both readings are sent again before the command, which is built last to carry
// the new state.
Ui::Command UiManagerMeasurementScreenState::offsetCommand() {
    const std::uint32_t id = addCommand([this] {
        if (std::isfinite(out().offset()))
            out().clearOffset();
        else
            out().applyOffset();
        Params params;
        addOffsetParams(params);
        sendParams(std::move(params));
        graphicRefresh();
        numericRefresh();
        sendParams({R::OffsetCommand.value(offsetCommand())});
    });
    return Ui::Command(StringManager::getString(Strings::Offset), std::isfinite(out().offset()), id);
}

// Exists only in mode 1; in other modes the view receives an empty optional in place of a command.
// The handler runs in the same order as that of offsetCommand(), and the numeric refresh also
// switches the unit between dBm and dB.
std::optional<Ui::Command> UiManagerMeasurementScreenState::dbOffsetCommand() {
    if (displayMode() != 1) return std::nullopt;
    const std::uint32_t id = addCommand([this] {
        if (std::isfinite(out().dbOffset()))
            out().clearDbOffset();
        else
            out().applyDbOffset();
        Params params;
        addOffsetParams(params);
        sendParams(std::move(params));
        graphicRefresh();
        numericRefresh();
        sendParams({R::dBOffsetCommand.value(dbOffsetCommand())});
    });
    return Ui::Command(StringManager::getString(Strings::dBOffset), std::isfinite(out().dbOffset()), id);
}

// Writes the parameters of both offsets whether or not they are active. The empty texts matter:
// updates are sent piecemeal, so a cleared offset would otherwise leave its old value and label in
// the view.
void UiManagerMeasurementScreenState::addOffsetParams(Params& params) {
    const double offset = out().offset();
    if (std::isfinite(offset)) {
        params.push_back(R::HasOffset.value(true));
        params.push_back(R::OffsetValue.value(joined(NumberFormat::formatValue(offset, m_rawRangeExponent, out().readingUnits()))));
        params.push_back(R::OffsetLabel.value(StringManager::getString(Strings::OffsetLabel)));
    } else {
        params.push_back(R::HasOffset.value(false));
        params.push_back(R::OffsetValue.value(std::wstring()));
        params.push_back(R::OffsetLabel.value(std::wstring()));
    }
    const double dbOffset = out().dbOffset();
    if (std::isfinite(dbOffset)) {
        params.push_back(R::HasDbOffset.value(true));
        params.push_back(R::DbOffsetValue.value(joined(NumberFormat::formatTwoDecimals(dbOffset, L"dB"))));
        params.push_back(R::DBOffsetLabel.value(StringManager::getString(Strings::dBOffsetLabel)));
    } else {
        params.push_back(R::HasDbOffset.value(false));
        params.push_back(R::DbOffsetValue.value(std::wstring()));
        params.push_back(R::DBOffsetLabel.value(std::wstring()));
    }
}

// A function counts as active only when its value is set and out() allows it. Inactive ones get
// neutral entries: 0 for the fixed offset, 1 for the scale factor and the Disabled text for
// reference and density.
void UiManagerMeasurementScreenState::addFunctionParams(Params& params) {
    const std::wstring units = out().readingUnits();
    const double fixedOffset = out().fixedOffset();
    const bool fixedOffsetActive = std::isfinite(fixedOffset) && out().isFixedOffsetAllowed();
    params.push_back(F::FixedOffsetValue.value(joined(NumberFormat::formatAuto(fixedOffsetActive ? fixedOffset : 0.0, units))));

    const double factor = out().scaleFactor();
    const bool scaleActive = std::isfinite(factor) && out().isScaleFactorAllowed();
    params.push_back(F::ScaleFactorValue.value(NumberFormat::formatScientific(scaleActive ? factor : 1.0)));

    const double reference = out().reference();
    const bool referenceActive = std::isfinite(reference) && out().isReferenceAllowed();
    params.push_back(F::ReferenceValue.value(referenceActive ? joined(NumberFormat::formatAuto(reference, units))
                                                             : StringManager::getString(Strings::Disabled)));

    // Sizes sent for a shape that is not in use. Both describe nearly the same area: 10 x 10 mm is
    // 100 mm², and a circle 11.3 mm across has about 100.3 mm².
    double width = 10, height = 10, diameter = 11.3;
    const DensityShape density = out().density();
    bool densityActive = false;
    // Permission is tested before the shape, so a density that is set but not allowed shows as
    // disabled and does not count as active.
    if (!out().isDensityAllowed() || std::holds_alternative<std::monostate>(density)) {
        params.push_back(F::IsRectangle.value(false));
        params.push_back(F::IsCircle.value(false));
        params.push_back(F::DensityValue.value(StringManager::getString(Strings::Disabled)));
    } else if (const auto* circle = std::get_if<Density::Circle>(&density)) {
        densityActive = true;
        params.push_back(F::IsCircle.value(true));
        params.push_back(F::IsRectangle.value(false));
        params.push_back(F::DensityValue.value(StringManager::getString(Strings::Circle)));
        diameter = circle->diameter;
    } else if (const auto* rectangle = std::get_if<Density::Rectangle>(&density)) {
        densityActive = true;
        params.push_back(F::IsRectangle.value(true));
        params.push_back(F::IsCircle.value(false));
        params.push_back(F::DensityValue.value(StringManager::getString(Strings::Rectangle)));
        width = rectangle->a;
        height = rectangle->b;
    }
    // boost::wformat streams the argument by its real type, so %d with a double gives "11.3mm" and
    // "10mm". The same format in a printf call would be undefined behaviour.
    const auto mm = [](double v) { return (boost::wformat(L"%dmm") % v).str(); };
    params.push_back(F::DensityWidthValue.value(mm(width)));
    params.push_back(F::DensityHeightValue.value(mm(height)));
    params.push_back(F::DensityDiameterValue.value(mm(diameter)));

    const bool anyActive = fixedOffsetActive || scaleActive || referenceActive || densityActive;
    params.push_back(F::IsFunctionMenuVisible.value(anyActive));
    const std::uint32_t screen = ConfigurationManager::measurementScreen();
    // The large font needs all of these together: no active function, a head other than the
    // pyroelectric Cp, the bar graph or needle screen, and English texts.
    params.push_back(
        F::IsLargeSettingFont.value(!anyActive && out().headType() != core::headPyroelectricCp &&
                                    (screen == ReadingScreen::barGraph || screen == ReadingScreen::needle) &&
                                    ConfigurationManager::language() == ConfigurationManager::english));
}

// Works from the latest sample, while numericRefresh() uses the processed reading, so the two can
// differ. The value is sent whatever its status; a status without a case here leaves the status
// text empty.
void UiManagerMeasurementScreenState::graphicRefresh() {
    const Sample s = out().latestSample();
    std::wstring status;
    switch (s.status) {
    case ReadingStatus::OverRange: status = StringManager::getString(Strings::OVER); break;
    case ReadingStatus::Over:
    case ReadingStatus::PeakOver:
    case ReadingStatus::EnergyOver: status = StringManager::getString(Strings::Over); break;
    case ReadingStatus::OverLower: status = StringManager::getString(Strings::over); break;
    case ReadingStatus::Saturated: status = StringManager::getString(Strings::SAT); break;
    default: break;
    }
    // The sample time is unsigned. It is capped before the cast because a value above INT64_MAX
    // would not fit the signed type.
    const auto stamp = static_cast<std::int64_t>(std::min<std::uint64_t>(s.time, INT64_MAX));
    Params params{R::GraphicReading.value(s.value), R::TimeStamp.value(CTimeStamp::ofSample(stamp)),
                  R::ReadingStatus.value(status)};
    if (m_showReadingLevel) params.push_back(R::GraphicReadingLevel.value(readingLevel(s.value)));
    sendParams(std::move(params));
}

void UiManagerMeasurementScreenState::numericRefresh() {
    const Sample r = out().processedReading();
    // Mode 2 keeps the number visible for Over, OverLower and Saturated, where the other modes
    // blank it. PeakOver and EnergyOver blank digits and unit in each mode.
    const bool shown = r.status == ReadingStatus::Valid || r.status == ReadingStatus::OverRange ||
                       (displayMode() == 2 && (r.status == ReadingStatus::Over || r.status == ReadingStatus::OverLower ||
                                               r.status == ReadingStatus::Saturated));
    const FormattedValue text = shown ? formatReading(r.value, rangeExponent) : FormattedValue{};
    Params params{R::NumericReading.value(text.digits), R::ReadingUnits.value(text.unit)};
    // The level is graded from the value itself, so it is sent even when the text above is blank.
    if (m_showReadingLevel) params.push_back(R::NumericReadingLevel.value(readingLevel(r.value)));
    sendParams(std::move(params));
}

void UiManagerMeasurementScreenState::sampleReceived() { graphicRefresh(); }

void UiManagerMeasurementScreenState::readingUpdated() { numericRefresh(); }

// A frequency of 0 shows the Trig text and NaN clears the field. The NaN test is needed because
// NaN also fails the comparison with 0 and would otherwise be formatted as a number.
void UiManagerMeasurementScreenState::frequencyUpdated() {
    const double f = out().frequency();
    std::wstring text;
    if (f == 0)
        text = StringManager::getString(Strings::Trig);
    else if (!std::isnan(f))
        text = frequencyText(f);
    sendParams({R::Frequency.value(text)});
}

void UiManagerMeasurementScreenState::energyReadyUpdated() {
    sendParams({R::EnergyReady.value(out().isEnergyReady())});
}

// The exponents come first because the offset, scale and reading texts sent below are formatted
// with them, and because this step may drop the zoom that updateScale() reads.
void UiManagerMeasurementScreenState::calculationsChanged() {
    refreshExponents();
    Params offsets;
    addOffsetParams(offsets);
    sendParams(std::move(offsets));
    updateScale();
    // The class name before the call selects this class's version, even where a derived screen
    // overrides the method.
    UiManagerMeasurementScreenState::graphicRefresh();
    UiManagerMeasurementScreenState::numericRefresh();
    if (out().isEnergyReady())
        UiManagerMeasurementScreenState::energyReadyUpdated();
    else
        UiManagerMeasurementScreenState::frequencyUpdated();
    // The commands go last, so their on states reflect a zoom dropped above and the offsets as
    // they are now.
    sendParams({R::ZoomCommand.value(zoomCommand()), R::OffsetCommand.value(offsetCommand()),
                R::dBOffsetCommand.value(dbOffsetCommand())});
}

// A new measuring mode may call for another screen, so showMeasurementScreen() takes over and
// nothing more is sent from here. With the mode unchanged, the current screen stays and gets its
// reading parameters anew.
void UiManagerMeasurementScreenState::settingsChanged() {
    if (currentMeasuringMode() != m_measuringMode) {
        showMeasurementScreen();
        return;
    }
    refreshExponents();
    Params params;
    updateReading(params);
    // A new sequence: answers to the rows of the old settings are dropped.
    showScreen(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}
