#include "screens/UiManagerFunctionSettingsScreenState.h"

#include <boost/format.hpp>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/CalculationFunction.h"
#include "core/Saturate.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "screens/ScreenParams.h"

namespace {

namespace F = Ui::Params::FunctionSettings;
namespace R = Ui::Params::Reading;
using Params = std::vector<Ui::ScreenParamValue>;

constexpr double largestOffset = 1e7;
constexpr double smallestValue = 1e-15;
constexpr double largestScaleFactor = 10000;
constexpr double smallestScaleFactor = 1e-5;
// A value rounded in the editor's last digit still counts as at the limit.
constexpr double tolerance = 0.0001;
// The density's default shapes cover about 1 cm².
constexpr double defaultSide = 10.0;
constexpr double defaultDiameter = 11.3;

std::wstring joined(const FormattedValue& value) { return value.digits + value.unit; }

std::wstring millimetres(double v) { return (boost::wformat(L"%dmm") % v).str(); }

Ui::Command none() { return Ui::Command(L"", false, UiManager::State::noCommand); }

}  // namespace

UiManagerFunctionSettingsScreenState::UiManagerFunctionSettingsScreenState(UiManager& manager)
    : UiManagerMeasurementScreenState(manager, false) {
    Ids& ids = m_ids;
    ids.setFixedOffset = addFunctionCommand([this] {
        const double v = composeNumber(m_fixedOffset.sign, m_fixedOffset.whole, m_fixedOffset.thousandths,
                                       m_fixedOffset.exponent);
        if (isSoundFixedOffset(v)) out().setFixedOffset(v);
    });
    ids.clearFixedOffset = addFunctionCommand([this] { out().clearFixedOffset(); });
    ids.applyFixedOffset = addFunctionCommand([this] { out().applyFixedOffset(); });
    ids.setScaleFactor = addFunctionCommand([this] {
        const double v = composeNumber(0, m_scaleFactor.whole, m_scaleFactor.thousandths, m_scaleFactor.exponent);
        if (isSoundScaleFactor(v)) out().setScaleFactor(v);
    });
    ids.clearScaleFactor =
        addFunctionCommand([this] { out().setScaleFactor(std::numeric_limits<double>::quiet_NaN()); });
    ids.setReference = addFunctionCommand([this] {
        const double v = composeNumber(0, m_reference.whole, m_reference.thousandths, m_reference.exponent);
        if (isSoundReference(v)) out().setReference(v);
    });
    ids.clearReference = addFunctionCommand([this] { out().clearReference(); });
    ids.applyReference = addFunctionCommand([this] { out().applyReference(); });
    ids.setRectangle = addFunctionCommand([this] { setRectangle(); });
    ids.setCircle = addFunctionCommand([this] { setCircle(); });
    ids.densityNone = addFunctionCommand([this] { out().setDensity(DensityShape{}); });
    ids.densityRectangle = addFunctionCommand([this] { setRectangle(); });
    ids.densityCircle = addFunctionCommand([this] {
        // The circle is set through its own command first (which shows the
        // functions), then once more here.
        setCircle();
        sendFunctionParams();
        setCircle();
    });
    ids.cancelEdit = addCommand([this] {
        // The digits the user turned are put back to the numbers they came from.
        fillNumber(m_fixedOffset, m_fixedOffset.value);
        fillNumber(m_scaleFactor, m_scaleFactor.value);
        const double reference = m_reference.value;
        fillNumber(m_reference, std::isnan(reference) ? 1.0 : reference);
        m_reference.value = reference;
        fillLength(m_height, m_height.value);
        fillLength(m_width, m_width.value);
        fillLength(m_diameter, m_diameter.value);
        Params params = previews();
        addEditors(params);
        updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
    });
}

double UiManagerFunctionSettingsScreenState::composeNumber(double sign, double whole, double thousandths,
                                                           double exponent) {
    return (whole + thousandths * 0.001) * (sign == 0 ? 1.0 : -1.0) * std::pow(10.0, exponent);
}

bool UiManagerFunctionSettingsScreenState::isSoundFixedOffset(double v) {
    return v == 0 || (std::fabs(v) < largestOffset && std::fabs(v) + v * tolerance >= smallestValue);
}

bool UiManagerFunctionSettingsScreenState::isSoundScaleFactor(double v) {
    return v + v * tolerance >= smallestScaleFactor && v < largestScaleFactor;
}

bool UiManagerFunctionSettingsScreenState::isSoundReference(double v) {
    return v < largestOffset && v + v * tolerance >= smallestValue;
}

std::uint32_t UiManagerFunctionSettingsScreenState::addFunctionCommand(std::function<void()> action) {
    return addCommand([this, action = std::move(action)] {
        action();
        sendFunctionParams();
    });
}

void UiManagerFunctionSettingsScreenState::sendFunctionParams() {
    Params params;
    addFunctionParams(params);
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

void UiManagerFunctionSettingsScreenState::setRectangle() {
    out().setDensity(Density::Rectangle{lengthOf(m_width), lengthOf(m_height)});
}

void UiManagerFunctionSettingsScreenState::setCircle() { out().setDensity(Density::Circle{lengthOf(m_diameter)}); }

bool UiManagerFunctionSettingsScreenState::isDensityAllowed() {
    if (!out().settings().measuringMode) {
        platform::debugPrint(L"UiManagerFunctionSettingsScreenState::isDensityAllowed: No measurement mode\r\n");
        return false;
    }
    return CalculationFunction::densityStatus(static_cast<int>(currentMeasuringMode()), displayMode() == 1) != 0;
}

std::wstring UiManagerFunctionSettingsScreenState::unitsPlaceholder() {
    std::wstring text = L"M" + out().readingUnits();
    if (displayMode() == 1)
        text += L"dBm";
    else if (isDensityAllowed())
        text += L"/cm\u00B2";
    return text;
}

void UiManagerFunctionSettingsScreenState::show() {
    refreshExponents();
    Params params;
    addCommonParams(params);
    addFunctionParams(params);
    params.push_back(F::OnCancelEditLimit.value(Ui::Command(L"", false, m_ids.cancelEdit)));
    params.push_back(R::UnitsPlaceHolder.value(unitsPlaceholder()));
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::functionSettings, std::move(params)));
}

void UiManagerFunctionSettingsScreenState::fillNumber(Number& n, double value) {
    n.value = value;
    n.sign = value < 0 ? 1 : 0;
    const NumberFormat::DecimalParts parts = NumberFormat::decompose(value);
    const int mantissa = std::abs(parts.digits);
    n.whole = mantissa / 1000;
    n.thousandths = mantissa % 1000;
    n.exponent = parts.exponent;
}

void UiManagerFunctionSettingsScreenState::fillLength(Length& l, double value) {
    l.value = value;
    l.whole = std::trunc(value);
    l.hundredths = static_cast<double>(core::saturatingCast<std::int64_t>(std::trunc(value * 100), 0) % 100);
}

void UiManagerFunctionSettingsScreenState::addEditors(Params& params) {
    params.push_back(bind(F::FixedOffsetCurrentSign, m_fixedOffset.sign));
    params.push_back(bind(F::FixedOffsetCurrentNumberBeforeDot, m_fixedOffset.whole));
    params.push_back(bind(F::FixedOffsetCurrentNumberAfterDot, m_fixedOffset.thousandths));
    params.push_back(bind(F::FixedOffsetCurrentExponent, m_fixedOffset.exponent));
    params.push_back(bind(F::ScaleFactorCurrentNumberBeforeDot, m_scaleFactor.whole));
    params.push_back(bind(F::ScaleFactorCurrentNumberAfterDot, m_scaleFactor.thousandths));
    params.push_back(bind(F::ScaleFactorCurrentExponent, m_scaleFactor.exponent));
    params.push_back(bind(F::ReferenceCurrentNumberBeforeDot, m_reference.whole));
    params.push_back(bind(F::ReferenceCurrentNumberAfterDot, m_reference.thousandths));
    params.push_back(bind(F::ReferenceCurrentExponent, m_reference.exponent));
    params.push_back(bind(F::DensityHeightCurrentNumberBeforeDot, m_height.whole));
    params.push_back(bind(F::DensityHeightCurrentNumberAfterDot, m_height.hundredths));
    params.push_back(bind(F::DensityWidthCurrentNumberBeforeDot, m_width.whole));
    params.push_back(bind(F::DensityWidthCurrentNumberAfterDot, m_width.hundredths));
    params.push_back(bind(F::DensityDiameterCurrentNumberBeforeDot, m_diameter.whole));
    params.push_back(bind(F::DensityDiameterCurrentNumberAfterDot, m_diameter.hundredths));
}

void UiManagerFunctionSettingsScreenState::addFunctionParams(Params& params) {
    const std::wstring units = out().readingUnits();
    const bool averageAllowed = out().isAverageAllowed();
    const bool fixedOffsetAllowed = out().isFixedOffsetAllowed();
    const bool scaleFactorAllowed = out().isScaleFactorAllowed();
    const bool referenceAllowed = out().isReferenceAllowed();
    const bool densityAllowed = out().isDensityAllowed();
    const std::wstring clear = StringManager::getString(Strings::Clear);
    const std::wstring apply = StringManager::getString(Strings::Apply);

    double offset = out().fixedOffset();
    if (!std::isfinite(offset)) offset = 0;
    fillNumber(m_fixedOffset, offset);
    params.push_back(F::FixedOffsetCurrentFormatNumber.value(joined(NumberFormat::formatAuto(offset, units))));
    params.push_back(F::FixedOffsetValue.value(joined(NumberFormat::formatAuto(offset, units))));
    params.push_back(F::SetFixedOffset.value(Ui::Command(L"", false, m_ids.setFixedOffset)));
    params.push_back(F::ClearFixedOffset.value(fixedOffsetAllowed ? Ui::Command(clear, false, m_ids.clearFixedOffset)
                                                                  : none()));
    params.push_back(F::ApplyFixedOffset.value(fixedOffsetAllowed ? Ui::Command(apply, false, m_ids.applyFixedOffset)
                                                                  : none()));

    double factor = out().scaleFactor();
    if (!std::isfinite(factor)) factor = 1.0;
    fillNumber(m_scaleFactor, factor);
    params.push_back(F::ScaleFactorValue.value(NumberFormat::formatScientific(factor)));
    params.push_back(F::SetScaleFactor.value(Ui::Command(L"", false, m_ids.setScaleFactor)));
    params.push_back(F::ClearScaleFactor.value(scaleFactorAllowed ? Ui::Command(clear, false, m_ids.clearScaleFactor)
                                                                  : none()));

    const double reference = out().reference();
    const bool hasReference = !std::isnan(reference);
    fillNumber(m_reference, hasReference ? reference : 1.0);
    m_reference.value = reference;
    params.push_back(F::ReferenceCurrentFormatNumber.value(
        hasReference ? joined(NumberFormat::formatAuto(reference, units)) : std::wstring()));
    params.push_back(F::ReferenceValue.value(hasReference ? joined(NumberFormat::formatAuto(reference, units))
                                                          : StringManager::getString(Strings::Disabled)));
    params.push_back(F::SetReference.value(Ui::Command(L"", false, m_ids.setReference)));
    params.push_back(F::ClearReference.value(referenceAllowed ? Ui::Command(clear, false, m_ids.clearReference)
                                                              : none()));
    params.push_back(F::ApplyReference.value(referenceAllowed ? Ui::Command(apply, false, m_ids.applyReference)
                                                              : none()));

    double height = defaultSide, width = defaultSide, diameter = defaultDiameter;
    const DensityShape density = out().density();
    const auto* circle = std::get_if<Density::Circle>(&density);
    const auto* rectangle = std::get_if<Density::Rectangle>(&density);
    params.push_back(F::IsCircle.value(circle != nullptr));
    params.push_back(F::IsRectangle.value(rectangle != nullptr));
    if (circle) {
        params.push_back(F::DensityValue.value(StringManager::getString(Strings::Circle)));
        params.push_back(F::DensityIndex.value(2.0));
        diameter = circle->diameter;
    } else if (rectangle) {
        params.push_back(F::DensityValue.value(StringManager::getString(Strings::Rectangle)));
        params.push_back(F::DensityIndex.value(1.0));
        width = rectangle->a;
        height = rectangle->b;
    } else {
        params.push_back(F::DensityValue.value(StringManager::getString(Strings::Disabled)));
        params.push_back(F::DensityIndex.value(0.0));
    }
    fillLength(m_height, height);
    fillLength(m_width, width);
    fillLength(m_diameter, diameter);
    params.push_back(F::DensityHeightValue.value(millimetres(height)));
    params.push_back(F::DensityWidthValue.value(millimetres(width)));
    params.push_back(F::DensityDiameterValue.value(millimetres(diameter)));
    addEditors(params);
    params.push_back(F::DensityCommands.value(std::vector<Ui::Command>{
        Ui::Command(StringManager::getString(Strings::Disabled), false, m_ids.densityNone),
        Ui::Command(StringManager::getString(Strings::Rectangle), false, m_ids.densityRectangle),
        Ui::Command(StringManager::getString(Strings::Circle), false, m_ids.densityCircle)}));
    params.push_back(F::SetDensityHeight.value(Ui::Command(L"", false, m_ids.setRectangle)));
    params.push_back(F::SetDensityWidth.value(Ui::Command(L"", false, m_ids.setRectangle)));
    params.push_back(F::SetDensityDiameter.value(Ui::Command(L"", false, m_ids.setCircle)));

    params.push_back(F::IsAverageEnabled.value(averageAllowed));
    params.push_back(F::IsFixedOffsetEnabled.value(fixedOffsetAllowed));
    params.push_back(F::IsScaleFactorEnabled.value(scaleFactorAllowed));
    params.push_back(F::IsReferenceEnabled.value(referenceAllowed));
    params.push_back(F::IsDensityEnabled.value(densityAllowed));
}

std::vector<Ui::ScreenParamValue> UiManagerFunctionSettingsScreenState::previews() {
    const std::wstring units = out().readingUnits();
    const double offset = composeNumber(m_fixedOffset.sign, m_fixedOffset.whole, m_fixedOffset.thousandths,
                                        m_fixedOffset.exponent);
    const double reference = composeNumber(0, m_reference.whole, m_reference.thousandths, m_reference.exponent);
    return {F::FixedOffsetCurrentFormatNumber.value(joined(NumberFormat::formatAuto(offset, units))),
            F::ReferenceCurrentFormatNumber.value(joined(NumberFormat::formatAuto(reference, units)))};
}

void UiManagerFunctionSettingsScreenState::handleScreenParamChanged(const FromUiModule::ScreenParamChanged& message) {
    UiManagerMeasurementScreenState::handleScreenParamChanged(message);
    sendParams(previews());
}

void UiManagerFunctionSettingsScreenState::readingUpdated() {
    UiManagerMeasurementScreenState::readingUpdated();
    const Sample s = out().latestSample();
    const bool shown = s.status == ReadingStatus::Valid || s.status == ReadingStatus::OverRange ||
                       (displayMode() == 2 && (s.status == ReadingStatus::Over || s.status == ReadingStatus::OverLower ||
                                               s.status == ReadingStatus::Saturated));
    const FormattedValue raw = shown ? NumberFormat::formatValue(s.rawValue, m_rawRangeExponent, out().readingUnits())
                                     : FormattedValue{};
    sendParams({F::RawReading.value(raw.digits), F::RawUnits.value(raw.unit)});
}
