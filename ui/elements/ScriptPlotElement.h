#pragma once
// What the line graph and the pulse chart share: the axes along the left and
// bottom edge (background pass), a plot bitmap right of the y axis and above
// the x axis that is drawn into as values arrive and copied in the
// foreground pass, the mapping of a value to a plot row, and the properties
// that bring values ("Value" with its "TimeStamp"; a new value is one with a
// new stamp), the scale and the reset. Both keep their values, so a new
// scale or a new size draws the plot anew from them.

#include <cstdint>

#include "cegui/MemoryDc.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

class ScriptPlotElement : public ScriptGuiElement {
public:
    void drawBackground(platform::HDC dc, const platform::RECT& rect) override;
    // The common properties, then the shared ones; the element's own come next.
    void load(const ScriptRef& entry) override;
    // The whole area; the plot is one pixel narrower and lower.
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    int plotWidth() const { return m_plotWidth; }
    int plotHeight() const { return m_plotHeight; }
    // The row of a value on a plot of that height: min on the last row, max
    // on row 0, values beyond them on those rows, and a scale without span
    // (or not a number) on the last row.
    static int rowOf(double value, double min, double max, int plotHeight);

protected:
    ScriptPlotElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context);


    // A value with a new time stamp (microseconds); neither is NaN or 0 ms.
    virtual void addValue(double value, std::int64_t stamp) = 0;
    // Draws the plot from the stored values (after a new scale or size).
    virtual void redraw() = 0;
    virtual void reset() = 0;

    double scaleMin() const { return currentValue(m_scaleMin, 0.0); }
    double scaleMax() const { return currentValue(m_scaleMax, 0.0); }
    int row(double value) const { return rowOf(value, scaleMin(), scaleMax(), m_plotHeight); }
    cegui::MemoryDc& plot() { return m_plot; }
    // Fills a rectangle of the plot; an empty one is left alone.
    void fillPlot(const platform::RECT& rect, platform::COLORREF colour);
    void clearPlot() { fillPlot(platform::RECT{0, 0, m_plotWidth, m_plotHeight}, backColor()); }
    // Copies plot columns [fromX, fromX + width) to (x, y) of the screen.
    void copyPlot(platform::HDC dc, int x, int y, int fromX, int width);
    // The stamp of the last value taken; -1 for none.
    std::int64_t m_lastStamp = -1;

private:
    void valueChanged();

    ScriptContextPropertyKey<double> m_scaleMin;
    ScriptContextPropertyKey<double> m_scaleMax;
    ScriptContextOnChangedConnection m_scaleConnection;
    ScriptContextPropertyKey<double> m_value;
    ScriptContextPropertyKey<CTimeStamp> m_timeStamp;
    ScriptContextOnChangedConnection m_valueConnection;
    ScriptContextPropertyKey<bool> m_resetDisplay;
    ScriptContextOnChangedConnection m_resetConnection;
    int m_plotWidth = 0;
    int m_plotHeight = 0;
    cegui::MemoryDc m_plot;
};

}  // namespace Ui
