#pragma once
// "LineGraph": the reading against time over a window of "Duration" seconds,
// swept from left to right like a roll-mode recorder. When the window is
// full the next value starts again at the left; a blank band of 10 pixels
// runs ahead of the newest point, which carries a short bar (the head), and
// the old trace beyond the band stays until it is overwritten. Dashed grid
// lines ("HGridLines", percentages of the scale) are drawn over the plot.

#include <deque>
#include <vector>

#include "ui/elements/ScriptPlotElement.h"

namespace Ui {

class ScriptLineGraphElement : public ScriptPlotElement {
public:
    // At most this many values are kept, however fast they come.
    static constexpr std::size_t maxSamples = 8192;

    ScriptLineGraphElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
        : ScriptPlotElement(name, layout, context) {}

    void drawForeground(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;

    int durationSeconds() const { return m_duration; }
    std::size_t sampleCount() const { return m_samples.size(); }

private:
    struct Sample {
        std::int64_t stamp;
        double value;
    };

    void addValue(double value, std::int64_t stamp) override;
    void redraw() override;
    void reset() override;
    // The column of a stamp on the page that began at m_pageStart.
    int columnOf(std::int64_t stamp) const;
    void drawHead(int x, int y);

    ScriptContextPropertyKey<double> m_durationKey;
    ScriptContextOnChangedConnection m_durationConnection;
    std::int64_t m_pageStart = -1;  // the stamp at the page's left edge; -1 for none
    platform::POINT m_lastPoint{-1, -1};
    bool m_hasLastPoint = false;
    int m_duration = 20;
    std::deque<Sample> m_samples;  // newest first
    std::vector<double> m_gridLevels;
};

}  // namespace Ui
