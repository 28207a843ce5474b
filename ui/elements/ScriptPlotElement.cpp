/*
 * Does the shared work of elements that plot values over time: it filters incoming values, maps
 * them to rows and looks after the plot bitmap. A change of value or stamp runs valueChanged(),
 * which passes accepted values to the derived class's addValue(). A new scale or size calls its
 * redraw() instead. The plot has no size until preferredSize() has run.
 */
#include "ui/elements/ScriptPlotElement.h"

#include <algorithm>
#include <cmath>

#include "cegui/Drawing.h"
#include "cegui/ScreenDc.h"
#include "cegui/SelectedObject.h"
#include "core/Saturate.h"
#include "platform/Gdi.h"
#include "ui/ScriptRef.h"

namespace Ui {

ScriptPlotElement::ScriptPlotElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
    : ScriptGuiElement(name, layout, context, LAYER_BOTH, false), m_plot(cegui::ScreenDc(), 1, 1) {}

void ScriptPlotElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_scaleMin = context().parsePropertyOrDefault<double>(entry[L"ScaleMin"], 0.0);
    m_scaleMax = context().parsePropertyOrDefault<double>(entry[L"ScaleMax"], 0.0);
    m_scaleConnection = context().registerOnChanged(
        [this] {
            // The axes carry no ticks or labels, so a new scale leaves the background pass alone.
            redraw();
            invalidateForegroundSelf();
        },
        m_scaleMin, m_scaleMax);
    m_value = context().parsePropertyOrDefault<double>(entry[L"Value"], 0.0);
    m_timeStamp = context().parseProperty<CTimeStamp>(entry[L"TimeStamp"]);
    m_valueConnection = context().registerOnChanged([this] { valueChanged(); }, m_value, m_timeStamp);
    m_resetDisplay = context().parsePropertyOrDefault<bool>(entry[L"ResetDisplay"], false);
    // Any change resets, to true as to false.
    m_resetConnection = context().registerOnChanged([this] { reset(); }, m_resetDisplay);
}

void ScriptPlotElement::valueChanged() {
    const double value = currentValue(m_value, 0.0);
    if (std::isnan(value)) return;
    const CTimeStamp* stamp = m_timeStamp.get();
    const std::int64_t ts = stamp ? stamp->microseconds() : -1;
    // Whole milliseconds are tested, so a missing stamp is dropped here too: -1 / 1000 is 0. An
    // unchanged stamp means the same reading was reported again.
    if (ts / 1000 == 0 || ts == m_lastStamp) return;
    addValue(value, ts);
    // Set after addValue(), which can therefore still read the previous value's stamp in
    // m_lastStamp.
    m_lastStamp = ts;
    invalidateForegroundSelf();
}

int ScriptPlotElement::rowOf(double value, double min, double max, int plotHeight) {
    double f = (value - min) / (max - min);
    if (!(f >= 0)) f = 0;  // below the scale, no span, or not a number
    if (f > 1) f = 1;
    // On a scale of 0 to 100 and a plot 50 high, 0 gives row 49 and 50 gives 50 - 25 - 1 = 24. The
    // maximum gives -1, which the next line lifts to row 0.
    const int row = plotHeight - core::saturatingCast<int>(f * plotHeight, 0) - 1;
    return std::max(row, 0);
}

platform::SIZE ScriptPlotElement::preferredSize(platform::HDC dc, int availableWidth, int availableHeight) {
    m_plotWidth = std::max(availableWidth - 1, 0);
    m_plotHeight = std::max(availableHeight - 1, 0);
    // The bitmap keeps at least one pixel even when the plot has none; fillPlot() and copyPlot()
    // skip empty areas by themselves.
    m_plot.createBitmap(dc, std::max(m_plotWidth, 1), std::max(m_plotHeight, 1));
    // The new bitmap needs the background colour before the derived class draws its stored values
    // on it.
    clearPlot();
    redraw();
    return {availableWidth, availableHeight};
}

void ScriptPlotElement::drawBackground(platform::HDC dc, const platform::RECT& rect) {
    cegui::SelectedObject pen(dc, platform::CreatePen(platform::PS_SOLID, 1, foreColor()), false);
    const platform::POINT corner{rect.left, rect.bottom - 1};
    cegui::line(dc, platform::POINT{rect.left, rect.top}, corner);
    cegui::line(dc, corner, platform::POINT{rect.right, rect.bottom - 1});
}

void ScriptPlotElement::fillPlot(const platform::RECT& rect, platform::COLORREF colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    cegui::fillSolidRect(m_plot, rect, colour);
}

void ScriptPlotElement::copyPlot(platform::HDC dc, int x, int y, int fromX, int width) {
    if (width <= 0 || m_plotHeight <= 0) return;
    cegui::bitBlt(dc, platform::RECT{x, y, x + width, y + m_plotHeight}, m_plot, platform::POINT{fromX, 0},
                  platform::SRCCOPY);
}

}  // namespace Ui
