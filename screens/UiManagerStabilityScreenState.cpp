/*
 * Samples the beam position at a chosen spacing and keeps running statistics of the samples.
 * positionUpdated() does the work: it takes a position only when its slot is due, adds it to the
 * sums and extremes, and sends all values in one message. The samples themselves are not stored;
 * averages and deviations come from the count, the sums and the sums of squares. resetGraph()
 * clears these totals and the view together, and puts the period back to one second.
 */
#include "screens/UiManagerStabilityScreenState.h"

#include <boost/format.hpp>
#include <cmath>

#include "core/ConfigurationManager.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"

namespace {
namespace P = Ui::Params::PositionReadings;
namespace S = Ui::Params::Stability;
using Params = std::vector<Ui::ScreenParamValue>;

// NaN stands for "no sample yet". A comparison with NaN is false, so without the isnan test the
// first value would never be kept.
void keepSmaller(double& kept, double v) {
    if (std::isnan(kept) || v < kept) kept = v;
}
void keepLarger(double& kept, double v) {
    if (std::isnan(kept) || v > kept) kept = v;
}
}  // namespace

const UiManagerStabilityScreenState::Period UiManagerStabilityScreenState::periods[5] = {
    {1, Strings::_1Sec}, {3, Strings::_3Sec}, {10, Strings::_10Sec}, {30, Strings::_30Sec}, {60, Strings::_1Minute}};

std::wstring UiManagerStabilityScreenState::periodCaption(std::uint32_t seconds) {
    for (const Period& p : periods)
        if (p.seconds == seconds) return StringManager::getString(p.caption);
    return L"";
}

double UiManagerStabilityScreenState::deviation(double sum, double sumOfSquares, int n) {
    // A single sample has no spread, and n - 1 would make the divisor zero.
    if (n < 2) return 0;
    // The difference can fall just below zero by rounding.
    return std::sqrt(std::fabs(sumOfSquares - sum * sum / n) / (n - 1));
}

void UiManagerStabilityScreenState::addScreenParams(std::vector<Ui::ScreenParamValue>& params) {
    addTrackParams(params);
    const Ui::ScreenParam<Ui::Command>* commands[5] = {&S::Duration1Command, &S::Duration2Command,
                                                        &S::Duration3Command, &S::Duration4Command,
                                                        &S::Duration5Command};
    for (std::size_t i = 0; i < 5; ++i) {
        // Copied out here because the command runs long after the loop has ended; the lambda holds
        // its own copy.
        const std::uint32_t seconds = periods[i].seconds;
        const std::uint32_t id = addCommand([this, seconds] {
            // The samples taken so far and the slot stay; the next slot is one new period on.
            m_period = seconds;
            sendParams({S::PeriodCaption.value(periodCaption(seconds))});
        });
        params.push_back(commands[i]->value(Ui::Command(StringManager::getString(periods[i].caption), false, id)));
    }
    params.push_back(
        S::ResetCommand.value(Ui::Command(StringManager::getString(Strings::Reset), false, addCommand([this] { resetGraph(); }))));
    params.push_back(P::ReadingX.value(NaN));
    params.push_back(P::ReadingY.value(NaN));
    params.push_back(S::PeriodCaption.value(periodCaption(1)));
}

void UiManagerStabilityScreenState::show() {
    refreshExponents();
    Params params;
    addScreenParams(params);
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(L"Stability"), std::move(params)));
    ConfigurationManager::setPositionScreen(6);
}

void UiManagerStabilityScreenState::positionUpdated() {
    // Times are in microseconds, so a period of 10 s is 10,000,000.
    const std::int64_t interval = std::int64_t{m_period} * 1000 * 1000;
    const BeamPosition p = out().positionReading();
    // A position without a time of its own cannot be placed in a slot.
    if (p.time == ~std::uint64_t{0}) return;
    const auto time = static_cast<std::int64_t>(p.time);
    if (m_startTime == -1) {
        // The first position with a time starts the clock and is taken at once, without waiting
        // for a period to pass.
        m_startTime = m_nextTime = time;
    } else if (time >= m_nextTime + interval) {
        // With a start at 0 and a period of 1 s, a position at 1.3 s moves the slot to 1 s, so the
        // next one is due at 2 s and not at 2.3 s.
        m_nextTime += interval;  // not the position's time: the slots keep their spacing
    } else {
        return;
    }
    // A position with a NaN coordinate uses up its slot and is sent, but stays out of the
    // statistics: one NaN in a sum would spoil every later average. Both axes must be valid,
    // because they share one count.
    if (!std::isnan(p.x) && !std::isnan(p.y)) {
        ++m_points;
        m_sumX += p.x;
        m_sumY += p.y;
        m_sumX2 += p.x * p.x;
        m_sumY2 += p.y * p.y;
        keepSmaller(m_minX, p.x);
        keepSmaller(m_minY, p.y);
        keepLarger(m_maxX, p.x);
        keepLarger(m_maxY, p.y);
    }
    // Elapsed time is measured between slots, not between positions, so a sample taken at 1.3 s
    // reads 00:00:01. A value of 3725 s is shown as 01:02:05.
    const std::int64_t s = (m_nextTime - m_startTime) / 1000 / 1000;
    const double n = m_points;
    const auto text = [](double v) { return positionText(true, v, true); };
    sendParams({
        P::ReadingX.value(p.x),
        P::ReadingY.value(p.y),
        S::PointsValue.value((boost::wformat(L"%d") % m_points).str()),
        S::TimeValue.value((boost::wformat(L"%02d:%02d:%02d") % (s / 3600) % (s % 3600 / 60) % (s % 60)).str()),
        S::XValue.value(text(p.x)),
        S::YValue.value(text(p.y)),
        S::XMinValue.value(text(m_minX)),
        S::YMinValue.value(text(m_minY)),
        S::XMaxValue.value(text(m_maxX)),
        S::YMaxValue.value(text(m_maxY)),
        S::XAverageValue.value(text(m_points ? m_sumX / n : NaN)),
        S::YAverageValue.value(text(m_points ? m_sumY / n : NaN)),
        S::XStdDevValue.value(text(m_points ? deviation(m_sumX, m_sumX2, m_points) : NaN)),
        S::YStdDevValue.value(text(m_points ? deviation(m_sumY, m_sumY2, m_points) : NaN)),
    });
}

// The -1 makes the next timed position the first sample again, and the NaN extremes let
// keepSmaller() and keepLarger() accept its values.
void UiManagerStabilityScreenState::restart() {
    m_startTime = m_nextTime = -1;
    m_period = 1;
    m_points = 0;
    m_minX = m_minY = m_maxX = m_maxY = NaN;
    m_sumX = m_sumY = m_sumX2 = m_sumY2 = 0;
}

void UiManagerStabilityScreenState::resetGraph() {
    restart();
    const std::wstring none = positionText(true, NaN, true);
    sendParams({S::PointsValue.value(L"0"), S::TimeValue.value(L"00:00:00"), S::XValue.value(none),
                S::YValue.value(none), S::XMinValue.value(none), S::YMinValue.value(none), S::XMaxValue.value(none),
                S::YMaxValue.value(none), S::XAverageValue.value(none), S::YAverageValue.value(none),
                S::XStdDevValue.value(none), S::YStdDevValue.value(none), S::PeriodCaption.value(periodCaption(1)),
                S::ResetDisplay.value(true)});
    // A second message puts the flag back to false, so that the next reset can raise it again.
    sendParams({S::ResetDisplay.value(false)});
}
