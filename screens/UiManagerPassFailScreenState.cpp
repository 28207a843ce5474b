/*
 * Judges each processed reading against a lower and an upper limit and shows the verdict as a
 * level and a label. The limits in force are held in the displayed unit, while the stored ones are
 * in watts when dBm is shown and are converted on the way in and out. An edit changes only the
 * editor fields and their preview; setLimit() checks it, puts it in force and stores it, and
 * cancelEdit() refills the fields from the limits in force. Side bundles what belongs to one
 * limit, so that both share the same code.
 */
#include "screens/UiManagerPassFailScreenState.h"

#include <algorithm>
#include <cmath>

#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "core/Saturate.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"

namespace {

namespace P = Ui::Params::PassFail;
namespace R = Ui::Params::Reading;
using Params = std::vector<Ui::ScreenParamValue>;

constexpr double tolerance = 0.0001;  // of a limit, outside the pass band
// Bounds on the size of a limit other than zero, applied by isSoundLimit() to stored and newly
// entered limits alike.
constexpr double largestLimit = 1e13;
constexpr double smallestLimit = 1e-15;
// Where the editor's fields end (the ranges of the view's editors).
constexpr int largestExponent = 15;
constexpr int largestDbmWhole = 199;
// Limits when neither the stored ones nor the scale give a sound pair in dBm.
constexpr double fallbackLowerDbm = -30.0;
constexpr double fallbackUpperDbm = 30.0;


// Equal limits are refused, and so is a pair containing NaN, since comparisons with NaN are false.
bool soundPair(double lower, double upper) {
    return lower < upper && UiManagerPassFailScreenState::isSoundLimit(lower) &&
           UiManagerPassFailScreenState::isSoundLimit(upper);
}

}  // namespace

// One limit: its parameters, the fields the editor writes into, the limit
// in force and where it is stored.
struct UiManagerPassFailScreenState::Side {
    // Selects which neighbour setLimit() compares a new value with.
    bool isLower;
    const Ui::ScreenParam<double>& sign;
    const Ui::ScreenParam<double>& beforeDot;
    const Ui::ScreenParam<double>& afterDot;
    const Ui::ScreenParam<double>& exponent;
    const Ui::ScreenParam<Ui::UiString>& preview;
    const Ui::ScreenParam<Ui::UiString>& value;
    // The fields and the limit are references into the screen, so writing through a Side changes
    // the screen itself even though the Side is a temporary.
    LimitFields& fields;
    double& limit;
    // Expects watts when dBm is shown, otherwise the value as displayed.
    void (*store)(double);
};

UiManagerPassFailScreenState::UiManagerPassFailScreenState(UiManager& manager)
    : UiManagerMeasurementScreenState(manager, false) {}

UiManagerPassFailScreenState::Side UiManagerPassFailScreenState::lower() {
    return {true,
            P::PassFailLowerLimitCurrentSign,
            P::PassFailLowerLimitCurrentNumberBeforeDot,
            P::PassFailLowerLimitCurrentNumberAfterDot,
            P::PassFailLowerLimitCurrentExponent,
            P::PassFailLowerLimitCurrentFormatNumber,
            P::LowerLimitValue,
            m_lowerFields,
            m_lowerLimit,
            &ConfigurationManager::setPassFailLowerLimit};
}

UiManagerPassFailScreenState::Side UiManagerPassFailScreenState::upper() {
    return {false,
            P::PassFailUpperLimitCurrentSign,
            P::PassFailUpperLimitCurrentNumberBeforeDot,
            P::PassFailUpperLimitCurrentNumberAfterDot,
            P::PassFailUpperLimitCurrentExponent,
            P::PassFailUpperLimitCurrentFormatNumber,
            P::UpperLimitValue,
            m_upperFields,
            m_upperLimit,
            &ConfigurationManager::setPassFailUpperLimit};
}

// 30 dBm gives 10^3 * 0.001 = 1 W, and 0 dBm gives 0.001 W.
double UiManagerPassFailScreenState::dbmToWatt(double dbm) { return std::pow(10.0, dbm * 0.1) * 0.001; }

// Zero watts gives minus infinity and a negative power gives NaN; addScreenParams() catches both
// with its finite check.
double UiManagerPassFailScreenState::wattToDbm(double watt) { return 10.0 * std::log10(watt * 1000.0); }

bool UiManagerPassFailScreenState::isSoundLimit(double v) {
    // Zero is accepted as a limit although it lies below the smallest size; infinity and NaN fail
    // the comparisons.
    return v == 0 || (std::fabs(v) < largestLimit && std::fabs(v) + v * tolerance >= smallestLimit);
}

// Splits a limit into the whole numbers the editor shows; valueOf() is the inverse, up to the
// rounding and clamping done here.
UiManagerPassFailScreenState::LimitFields UiManagerPassFailScreenState::fieldsOf(double v, bool dbm) {
    const NumberFormat::DecimalParts parts = NumberFormat::decompose(v);
    LimitFields fields;
    // The sign is kept apart because the other fields hold absolute values; otherwise -0.50 dBm,
    // whose whole part is 0, would lose it.
    fields.sign = v >= 0 ? 0 : 1;
    // Clamped to what the editor can show, so that it never has to.
    fields.exponent = std::clamp(parts.exponent, -largestExponent, largestExponent);
    if (dbm) {
        // Rounded to hundredths before splitting, so that both parts come from one number: -12.34
        // becomes 1234, then 12 and 34.
        const auto hundredths = core::saturatingCast<std::int64_t>(std::round(std::fabs(v) * 100.0), 0);
        // Only the whole part is clamped: 250.75 becomes 199 and 75.
        fields.beforeDot = static_cast<double>(std::min<std::int64_t>(hundredths / 100, largestDbmWhole));
        fields.afterDot = static_cast<double>(hundredths % 100);
    } else {
        // The digits are a mantissa in thousandths: 2500 with exponent -3 becomes 2, 500 and -3,
        // which valueOf() turns back into 2.5 * 10^-3.
        const int mantissa = std::abs(parts.digits);
        fields.beforeDot = mantissa / 1000;
        fields.afterDot = mantissa % 1000;
    }
    return fields;
}

double UiManagerPassFailScreenState::valueOf(const LimitFields& fields, bool dbm) {
    const double sign = fields.sign == 0 ? 1.0 : -1.0;
    // The exponent field plays no part in dBm, and the digits after the dot count hundredths here
    // but thousandths below.
    if (dbm) return sign * (fields.beforeDot + fields.afterDot * 0.01);
    return sign * (fields.beforeDot + fields.afterDot * 0.001) * std::pow(10.0, fields.exponent);
}

std::optional<UiManagerPassFailScreenState::Verdict> UiManagerPassFailScreenState::judge(double r, double lower,
                                                                                         double upper) {
    // No verdict for NaN, so readingUpdated() leaves the previous one on the screen.
    if (std::isnan(r)) return std::nullopt;
    const Verdict over{2.0, StringManager::getString(Strings::OVER)};
    // An infinite reading counts as over, whatever the limits are.
    if (std::isinf(r)) return over;
    // The tolerance carries the limit's sign: each threshold lies 0.01 % of
    // its limit outside the band, so a reading equal to a limit passes.
    const double lowerTolerance = lower * tolerance;
    const double upperTolerance = upper * tolerance;
    // A lower limit of 10 has a tolerance of 0.001 and fails readings below 9.999; for -10 the
    // tolerance is -0.001, so adding it moves the threshold to -10.001. Without the two cases a
    // negative limit would have its threshold inside the band.
    const bool below = lower < 0 ? r < lower + lowerTolerance : r < lower - lowerTolerance;
    if (below) return Verdict{2.0, StringManager::getString(Strings::UNDER)};
    // Mirrors the lower test: an upper limit of 10 fails readings above 10.001, and one of -10
    // fails those above -9.999.
    const bool above = upper < 0 ? r > upper - upperTolerance : r > upper + upperTolerance;
    if (above) return over;
    return Verdict{1.0, L""};
}

bool UiManagerPassFailScreenState::dbmMode() { return displayMode() == 1; }

// Formatted at the limit's own exponent, so that a limit far from the current range keeps its
// digits.
std::wstring UiManagerPassFailScreenState::limitText(double v) { return formatReading(v, ownExponent).toString(); }

void UiManagerPassFailScreenState::enter() {
    UiManagerMeasurementScreenState::enter();
    // The level on this screen is the verdict, never the reading's level.
    m_showReadingLevel = false;
}

void UiManagerPassFailScreenState::addScreenParams(std::vector<Ui::ScreenParamValue>& params) {
    addCommonParams(params);
    const bool dbm = dbmMode();
    double l = ConfigurationManager::passFailLowerLimit();
    double u = ConfigurationManager::passFailUpperLimit();
    // Checked before any conversion, while both values are still as stored; if either is unsound,
    // both are replaced by the scale ends.
    const bool stored = soundPair(l, u);
    if (!stored) {
        l = scaleMin();
        u = scaleMax();
    }
    if (dbm) {
        params.push_back(P::LimitFormat.value(std::wstring(L"{Sign}{DbmNumberBeforeDot}.{DbmNumberAfterDot} dBm")));
        // The scale ends are in dBm already; stored limits are in watts.
        if (stored) {
            l = wattToDbm(l);
            u = wattToDbm(u);
        }
        // A stored lower limit of 0 W becomes minus infinity in dBm and ends here. Both limits are
        // replaced together, so the pair stays in order.
        if (!(std::isfinite(l) && std::isfinite(u) && l < u)) {
            l = fallbackLowerDbm;
            u = fallbackUpperDbm;
        }
    } else {
        params.push_back(P::LimitFormat.value(std::wstring(L"{Sign}{NumberBeforeDot}.{NumberAfterDot} E{Exponent}")));
        // With both limits at 0, setLimit() accepts a positive lower limit only after a higher
        // upper one has been set.
        if (!(std::isfinite(l) && std::isfinite(u))) l = u = 0;
    }
    // The limits in force keep full precision; the editor fields filled below are rounded. Both
    // must be set before readingUpdated() judges a reading for this view.
    m_lowerLimit = l;
    m_upperLimit = u;
    addLimit(params, lower(), l);
    addLimit(params, upper(), u);
    params.push_back(P::LowerCommand.value(Ui::Command(L"", false, addCommand([this] { setLimit(lower()); }))));
    params.push_back(P::UpperCommand.value(Ui::Command(L"", false, addCommand([this] { setLimit(upper()); }))));
    params.push_back(P::OnCancelEditLimit.value(Ui::Command(L"", false, addCommand([this] { cancelEdit(); }))));
    // Starts at the pass level until the first reading is judged.
    params.push_back(R::NumericReadingLevel.value(1.0));
}

void UiManagerPassFailScreenState::show() {
    refreshExponents();
    Params params;
    addScreenParams(params);
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(L"PassFail"), std::move(params)));
    ConfigurationManager::setMeasurementScreen(ReadingScreen::passFail);
}

void UiManagerPassFailScreenState::addLimit(Params& params, const Side& side, double v) {
    // The fields are filled before they are bound, so that the parameters start with this limit's
    // values.
    side.fields = fieldsOf(v, dbmMode());
    params.push_back(bind(side.sign, side.fields.sign));
    params.push_back(bind(side.beforeDot, side.fields.beforeDot));
    params.push_back(bind(side.afterDot, side.fields.afterDot));
    params.push_back(bind(side.exponent, side.fields.exponent));
    params.push_back(side.preview.value(limitText(v)));
    params.push_back(side.value.value(limitText(v)));
}

void UiManagerPassFailScreenState::handleScreenParamChanged(const FromUiModule::ScreenParamChanged& message) {
    // The base class goes first, because the previews below are computed from the edited fields.
    UiManagerMeasurementScreenState::handleScreenParamChanged(message);
    // The limit being edited, before it is confirmed.
    const bool dbm = dbmMode();
    // Only the previews change here; the limits in force and their displayed values wait for
    // setLimit().
    sendParams({P::PassFailLowerLimitCurrentFormatNumber.value(limitText(valueOf(m_lowerFields, dbm))),
                P::PassFailUpperLimitCurrentFormatNumber.value(limitText(valueOf(m_upperFields, dbm)))});
}

void UiManagerPassFailScreenState::setLimit(const Side& side) {
    const bool dbm = dbmMode();
    const double v = valueOf(side.fields, dbm);
    // Compared with the other limit in force, not with its unconfirmed fields; equal limits are
    // refused.
    const bool ordered = side.isLower ? v < m_upperLimit : v > m_lowerLimit;
    Params params;
    if (ordered && isSoundLimit(v)) {
        // Writes through to the screen's own limit, so the next reading is judged by it and
        // addLimit() below refills the fields from the new value.
        side.limit = v;
        params.push_back(side.preview.value(limitText(v)));
        params.push_back(side.value.value(limitText(v)));
        // A limit entered as 30 dBm is stored as 1 W, which addScreenParams() converts back when
        // the view is next built.
        side.store(dbm ? dbmToWatt(v) : v);
    }
    // A refused value falls back to the limit in force.
    addLimit(params, side, side.limit);
    sendParams(std::move(params));
}

void UiManagerPassFailScreenState::cancelEdit() {
    // Both sides are restored, whichever was being edited, and nothing is stored.
    Params params;
    addLimit(params, lower(), m_lowerLimit);
    addLimit(params, upper(), m_upperLimit);
    sendParams(std::move(params));
}

void UiManagerPassFailScreenState::readingUpdated() {
    UiManagerMeasurementScreenState::readingUpdated();
    // Judged on the processed reading, so the math functions are already applied to what is
    // compared with the limits.
    const auto verdict = judge(out().processedReading().value, m_lowerLimit, m_upperLimit);
    if (!verdict) return;
    sendParams({R::NumericReadingLevel.value(verdict->level), P::UnderOverLabel.value(verdict->label)});
}
