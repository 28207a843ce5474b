/*
 * Formats beam positions as text and adds the plot's scale to a screen's parameters. The text
 * helpers build on numberText(), so positions and axis labels share its two decimals.
 */
#include "screens/UiManagerTrackScreenState.h"

#include <boost/format.hpp>
#include <cmath>

#include "screens/ScreenParams.h"

std::wstring UiManagerTrackScreenState::numberText(bool sign, double v) {
    if (!sign) return (boost::wformat(L"%.2f") % v).str();
    // The sign is written by hand, so the number itself goes in as |v|: -1.5 gives U+2212 and
    // "1.50", and zero gets a plus.
    return (v >= 0 ? L"+" : L"\u2212") + (boost::wformat(L"%.2f") % std::fabs(v)).str();
}

std::wstring UiManagerTrackScreenState::positionText(bool sign, double v, bool unit) {
    if (!std::isfinite(v)) return L"---   ";
    return numberText(sign, v) + (unit ? L"mm" : L"");
}

std::wstring UiManagerTrackScreenState::axisLabel(double v) {
    std::wstring text = numberText(false, v);
    // Without a point, trailing zeros belong to the number itself and must stay. With one, they
    // stop at the point: "10.00" becomes "10.", then "10".
    if (text.find(L'.') == std::wstring::npos) return text;
    while (text.back() == L'0') text.pop_back();
    if (text.back() == L'.') text.pop_back();
    return text;
}

void UiManagerTrackScreenState::addTrackParams(std::vector<Ui::ScreenParamValue>& params) {
    namespace S = Ui::Params::PositionScales;
    addCommonParams(params);
    const DeviceCommand::TwoReals extent = out().positionScale();
    const double x = extent.first;
    const double y = extent.second;
    // The extent is a half width: 5 gives an axis from -5 to 5.
    params.push_back(S::ScaleXMin.value(-x));
    params.push_back(S::ScaleXMinLabel.value(axisLabel(-x)));
    params.push_back(S::ScaleXMax.value(x));
    params.push_back(S::ScaleXMaxLabel.value(axisLabel(x)));
    params.push_back(S::ScaleYMin.value(-y));
    params.push_back(S::ScaleYMinLabel.value(axisLabel(-y)));
    params.push_back(S::ScaleYMax.value(y));
    params.push_back(S::ScaleYMaxLabel.value(axisLabel(y)));
    params.push_back(S::PositionReadingsPlaceholder.value(L"+88.88mm"));
}
