/*
 * Keeps the latest values in a ring buffer and their bars in the plot. A new value paints just its
 * own bin, while redraw() rebuilds the bars from the buffer. The buffer and m_currentBin have to
 * advance together, because redraw() works out the bins from both.
 */
#include "ui/elements/ScriptPulseChartElement.h"

#include <algorithm>

#include "core/Saturate.h"
#include "ui/ScriptRef.h"

namespace Ui {

void ScriptPulseChartElement::load(const ScriptRef& entry) {
    ScriptPlotElement::load(entry);
    m_binCountKey = context().parsePropertyOrDefault<double>(entry[L"BinCount"], 50.0);
    const auto apply = [this] {
        // At least one bin keeps the modulo in addValue() and the division in binWidth() away from
        // zero.
        m_binCount = std::clamp(core::saturatingCast<int>(currentValue(m_binCountKey, 50.0), 1), 1, maxBins);
        // With the capacity equal to the bin count, push_back drops the oldest value just as its
        // bin is painted over.
        m_pulses.set_capacity(static_cast<std::size_t>(m_binCount));
        reset();
    };
    m_binCountConnection = context().registerOnChanged(apply, m_binCountKey);
    apply();
}

platform::RECT ScriptPulseChartElement::binRect(int bin, double value) const {
    const double bw = binWidth();
    const int left = core::saturatingCast<int>(bin * bw, 0);
    // On a plot 200 wide with 50 bins, bin 2 runs from 8 to 11, leaving pixel 11 as the gap.
    const int right = std::max(core::saturatingCast<int>((bin + 1) * bw - 1.0, 0), left + 1);
    return platform::RECT{left, row(value), right, plotHeight()};
}

void ScriptPulseChartElement::addValue(double value, std::int64_t) {
    m_pulses.push_back(value);
    m_currentBin = (m_currentBin + 1) % m_binCount;
    // Clears the column up to the scale's maximum first, or a taller old bar would show above a
    // shorter new one.
    fillPlot(binRect(m_currentBin, scaleMax()), backColor());
    fillPlot(binRect(m_currentBin, value), foreColor());
}

void ScriptPulseChartElement::redraw() {
    if (m_pulses.empty()) return;
    clearPlot();
    const int k = static_cast<int>(m_pulses.size());
    // The oldest pulse's bin, counted back from the newest without going negative.
    int bin = ((m_currentBin - k + 1) % m_binCount + m_binCount) % m_binCount;
    // With 5 full bins and the newest in bin 1, the walk starts at (-3 % 5 + 5) % 5 = 2 and ends
    // at 1.
    for (double value : m_pulses) {
        fillPlot(binRect(bin, value), foreColor());
        bin = (bin + 1) % m_binCount;
    }
}

void ScriptPulseChartElement::reset() {
    m_currentBin = -1;
    m_pulses.clear();
    clearPlot();
    invalidateForegroundSelf();
}

void ScriptPulseChartElement::drawForeground(platform::HDC dc, const platform::RECT& rect) {
    const int x0 = rect.left + 1;
    if (m_pulses.size() < static_cast<std::size_t>(m_binCount)) {
        copyPlot(dc, x0, rect.top, 0, plotWidth());
        return;
    }
    // On a plot 200 wide with 50 bins and the newest in bin 9, split is 40: columns 40 to 199 go
    // first, then 0 to 39.
    const int split = std::clamp(core::saturatingCast<int>(binWidth() * (m_currentBin + 1), 0), 0, plotWidth());
    copyPlot(dc, x0, rect.top, split, plotWidth() - split);
    copyPlot(dc, x0 + plotWidth() - split, rect.top, 0, split);
}

}  // namespace Ui
