#pragma once
// "PulseChart": one vertical bar per value (a pulse's energy) in "BinCount"
// bins from the left. Once every bin holds a pulse the next one overwrites
// the oldest, and the chart is shown split at the newest bin so that it
// scrolls: the oldest pulse at the left, the newest at the right.

#include <boost/circular_buffer.hpp>

#include "ui/elements/ScriptPlotElement.h"

namespace Ui {

class ScriptPulseChartElement : public ScriptPlotElement {
public:
    // More bins than that would be narrower than a pixel on any display of ours.
    static constexpr int maxBins = 1000;

    ScriptPulseChartElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
        : ScriptPlotElement(name, layout, context), m_pulses(50) {}

    void drawForeground(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;

    int binCount() const { return m_binCount; }
    int currentBin() const { return m_currentBin; }
    // Bin i of a value on the plot: a column as wide as the bin but for the
    // last pixel (at least one), from the value's row down to the bottom.
    platform::RECT binRect(int bin, double value) const;

private:
    void addValue(double value, std::int64_t stamp) override;
    void redraw() override;
    void reset() override;
    double binWidth() const { return static_cast<double>(plotWidth()) / m_binCount; }

    ScriptContextPropertyKey<double> m_binCountKey;
    ScriptContextOnChangedConnection m_binCountConnection;
    int m_binCount = 50;
    boost::circular_buffer<double> m_pulses;
    int m_currentBin = -1;  // the bin of the newest pulse; -1 for none
};

}  // namespace Ui
