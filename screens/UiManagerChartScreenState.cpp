/*
 * Keeps the lowest and highest reading of a chart and a display window that is either the whole
 * scale or a band around the latest sample. Each finite sample may widen the marks and, when
 * zoomed, move the window. The zoom command steps through the rates, and a change of scale
 * rebuilds the window. Methods that take a parameter list append to it and leave the sending to
 * their caller, so several changes can go out in one message.
 */
#include "screens/UiManagerChartScreenState.h"

#include <algorithm>
#include <cmath>

#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"

namespace {

namespace R = Ui::Params::Reading;
using Params = std::vector<Ui::ScreenParamValue>;
// Stands for a mark that no sample has set yet; markText() turns it into an empty text.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

std::wstring UiManagerChartScreenState::markText(double value) {
    if (!std::isfinite(value)) return std::wstring();
    const FormattedValue text = formatReading(value, rangeExponent);
    return text.digits + text.unit;
}

// The texts are emptied along with the marks, so the old extremes do not stay on the screen until
// the next finite sample.
void UiManagerChartScreenState::clearMarks(Params& params) {
    m_readingMin = m_readingMax = NaN;
    params.push_back(m_names.minText.value(std::wstring()));
    params.push_back(m_names.maxText.value(std::wstring()));
    params.push_back(m_names.resetDisplay.value(true));
}

void UiManagerChartScreenState::addChartParams(Params& params) {
    m_readingMin = m_readingMax = NaN;
    m_displayMin = scaleMin();
    m_displayMax = scaleMax();
    addCommonParams(params);
    params.push_back(m_names.resetCommand.value(
        Ui::Command(StringManager::getString(Strings::Reset), false, addCommand([this] { resetGraph(); }))));
    params.push_back(m_names.zoomRateCommand.value(zoomRateCommand()));
    params.push_back(m_names.minText.value(std::wstring()));
    params.push_back(m_names.maxText.value(std::wstring()));
}

Ui::Command UiManagerChartScreenState::zoomRateCommand() {
    // Exact comparison works because m_zoomRate is only ever assigned the literals 1.0, 0.5 and
    // 0.1.
    const std::uint16_t caption = m_zoomRate == 0.5   ? Strings::PlusMinus50Percent
                                  : m_zoomRate == 0.1 ? Strings::PlusMinus10Percent
                                                      : Strings::_100Percent;
    return Ui::Command(StringManager::getString(caption), m_zoomRate != 1.0, addCommand([this] { toggleZoomRate(); }));
}

void UiManagerChartScreenState::toggleZoomRate() {
    Params params;
    if (m_zoomRate == 1.0 || m_zoomRate == 0.5 || m_zoomRate == 0.1) {
        // The rates cycle from 1.0 to 0.5 to 0.1 and back to 1.0.
        m_zoomRate = m_zoomRate == 1.0 ? 0.5 : m_zoomRate == 0.5 ? 0.1 : 1.0;
        params.push_back(m_names.zoomRateCommand.value(zoomRateCommand()));
    }
    if (m_zoomRate == 1.0)
        setWindow(scaleMin(), scaleMax(), params);
    else
        windowAroundLatest(params);
    sendParams(std::move(params));
}

void UiManagerChartScreenState::clearZoomRate(Params& params) {
    m_zoomRate = 1.0;
    params.push_back(m_names.zoomRateCommand.value(zoomRateCommand()));
    setWindow(scaleMin(), scaleMax(), params);
}

void UiManagerChartScreenState::setWindow(double a, double b, Params& params) {
    // Around a negative reading the ends arrive reversed: -10 at a rate of 0.5 gives -5 and -15,
    // stored as -15 to -5.
    m_displayMin = std::min(a, b);
    m_displayMax = std::max(a, b);
    params.push_back(R::ScaleMinText.value(scaleText(m_displayMin)));
    params.push_back(R::ScaleMaxText.value(scaleText(m_displayMax)));
    params.push_back(R::ScaleMin.value(m_displayMin));
    params.push_back(R::ScaleMax.value(m_displayMax));
}

// The rate is a share of the reading, so 200 at 0.1 gives 180 to 220. A sample that is not finite
// appends nothing and leaves the window as it was.
void UiManagerChartScreenState::windowAroundLatest(Params& params) {
    const double v = out().latestSample().value;
    if (std::isfinite(v)) setWindow(v * (1 - m_zoomRate), v * (1 + m_zoomRate), params);
}

void UiManagerChartScreenState::sampleReceived() {
    UiManagerMeasurementScreenState::sampleReceived();
    const double v = out().latestSample().value;
    if (!std::isfinite(v)) return;
    if (widenMarks(v, m_readingMin, m_readingMax))
        sendParams({m_names.minText.value(markText(m_readingMin)), m_names.maxText.value(markText(m_readingMax))});
    // The window moves only when the sample leaves it, which keeps the chart from shifting at each
    // sample. At 0.1 around 100 it spans 90 to 110: 109 changes nothing, while 111 centres it
    // anew.
    if (m_zoomRate != 1.0 && (v < m_displayMin || v > m_displayMax)) {
        Params params;
        windowAroundLatest(params);
        sendParams(std::move(params));
    }
}

void UiManagerChartScreenState::updateScale() {
    UiManagerMeasurementScreenState::updateScale();
    m_displayMin = scaleMin();
    m_displayMax = scaleMax();
    if (m_zoomRate == 1.0) return;
    Params params;
    windowAroundLatest(params);
    // The list is empty when the latest sample is not finite; the window then remains the whole
    // scale set above.
    if (!params.empty()) sendParams(std::move(params));
}
