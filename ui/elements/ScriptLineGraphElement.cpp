/*
 * Plots timestamped readings one at a time onto a plot surface that each paint copies to the
 * screen. addValue erases a band ahead of the newest point and joins that point to m_lastPoint,
 * while m_samples keeps the readings of the current window so that redraw can rebuild the picture
 * from them. Both paths find their columns through columnOf, measured from m_pageStart, the stamp
 * at column 0. A changed duration goes through reset, since columns already drawn would no longer
 * match the new time scale.
 */
#include "ui/elements/ScriptLineGraphElement.h"

#include <algorithm>

#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/SelectedObject.h"
#include "core/Saturate.h"
#include "platform/Gdi.h"
#include "ui/ScriptRef.h"

namespace Ui {

namespace {

// Below a second the window would divide by zero; above a day, nobody watches.
constexpr int maxDuration = 86400;

}  // namespace

void ScriptLineGraphElement::load(const ScriptRef& entry) {
    ScriptPlotElement::load(entry);
    m_durationKey = context().parsePropertyOrDefault<double>(entry[L"Duration"], 20.0);
    m_durationConnection = context().registerOnChanged(
        [this] {
            m_duration = std::clamp(core::saturatingCast<int>(currentValue(m_durationKey, 20.0), 1), 1, maxDuration);
            reset();
        },
        m_durationKey);
    // The handler above covers later changes, so the first window is worked out here. A duration
    // of 0 or below becomes 1 second, which keeps the divisor in columnOf above zero.
    m_duration = std::clamp(core::saturatingCast<int>(currentValue(m_durationKey, 20.0), 1), 1, maxDuration);
    m_gridLevels.clear();
    const ScriptRef grid = entry[L"HGridLines"];
    if (grid.isValid())
        for (double level : context().arrayProperty(context().parseArrayProperty<double>(grid)))
            m_gridLevels.push_back(level);
}

int ScriptLineGraphElement::columnOf(std::int64_t stamp) const {
    // Stamps count thousandths of a millisecond. With 200 columns and 20 seconds, a stamp
    // 5,000,000 past the page start gives 5000 * 200 / 20000 = column 50. A stamp from before the
    // page start gives a negative column, which redraw relies on.
    const std::int64_t elapsedMs = (stamp - m_pageStart) / 1000;
    return static_cast<int>(elapsedMs * plotWidth() / (static_cast<std::int64_t>(m_duration) * 1000));
}

void ScriptLineGraphElement::drawHead(int x, int y) { fillPlot(platform::RECT{x + 1, y - 2, x + 11, y + 2}, foreColor()); }

void ScriptLineGraphElement::addValue(double value, std::int64_t stamp) {
    // The module's clock went back (it restarted): the trace starts anew.
    if ((!m_samples.empty() && stamp < m_samples.front().stamp) || (m_pageStart >= 0 && stamp < m_pageStart)) reset();

    const std::int64_t now = stamp / 1000;
    const std::int64_t window = static_cast<std::int64_t>(m_duration) * 1000;
    if (m_pageStart < 0) m_pageStart = stamp;
    while (!m_samples.empty() && now - m_samples.back().stamp / 1000 > window) m_samples.pop_back();

    if (now - m_pageStart / 1000 > window) {
        // The page is full: the old trace stays, except ahead of the last point.
        if (m_samples.empty()) {
            clearPlot();
        } else {
            fillPlot(platform::RECT{std::max(m_lastPoint.x, 0), 0, plotWidth(), plotHeight()}, backColor());
            // Column 0 is cleared separately: the first point of a page erases no band, and the
            // second starts erasing at m_lastPoint.x + 1, which is column 1.
            fillPlot(platform::RECT{0, 0, 1, plotHeight()}, backColor());
        }
        m_hasLastPoint = false;
        m_pageStart = stamp;
    }

    const int x = columnOf(stamp);
    const int y = row(value);
    if (m_hasLastPoint) {
        // The band reaches from just after the last point to the end of the new head, so it wipes
        // the previous head too. It must come before the joining line, which would otherwise be
        // erased.
        fillPlot(platform::RECT{m_lastPoint.x + 1, 0, x + 11, plotHeight()}, backColor());
        cegui::SelectedObject pen(plot(), platform::CreatePen(platform::PS_SOLID, 1, foreColor()), false);
        cegui::line(plot(), m_lastPoint, platform::POINT{x, y});
    }
    drawHead(x, y);

    m_samples.push_front(Sample{stamp, value});
    if (m_samples.size() > maxSamples) m_samples.pop_back();
    m_lastPoint = platform::POINT{x, y};
    m_hasLastPoint = true;
}

void ScriptLineGraphElement::redraw() {
    if (m_samples.empty()) return;
    clearPlot();
    const auto pointOf = [&](const Sample& s) {
        // With 200 columns and 20 seconds, a sample 5 seconds older than the page start gives -50
        // and lands on column 150.
        int x = columnOf(s.stamp);
        if (x < 0) x += plotWidth();  // the previous page keeps its place
        return platform::POINT{x, row(s.value)};
    };
    {
        cegui::SelectedObject pen(plot(), platform::CreatePen(platform::PS_SOLID, 1, foreColor()), false);
        for (std::size_t i = 0; i + 1 < m_samples.size(); ++i) {
            const platform::POINT newer = pointOf(m_samples[i]);
            const platform::POINT older = pointOf(m_samples[i + 1]);
            // No line back across the page's start.
            if (newer.x >= older.x) cegui::line(plot(), older, newer);
        }
    }
    // Leaves the same state as addValue does, so the next value joins on from here.
    m_lastPoint = pointOf(m_samples.front());
    m_hasLastPoint = true;
    drawHead(m_lastPoint.x, m_lastPoint.y);
}

void ScriptLineGraphElement::reset() {
    // With -1 the next addValue opens a page at its own stamp.
    m_pageStart = -1;
    m_lastStamp = -1;
    m_hasLastPoint = false;
    m_lastPoint = platform::POINT{-1, -1};
    m_samples.clear();
    clearPlot();
    invalidateForegroundSelf();
}

void ScriptLineGraphElement::drawForeground(platform::HDC dc, const platform::RECT& rect) {
    copyPlot(dc, rect.left + 1, rect.top, 0, plotWidth());
    if (m_gridLevels.empty()) return;
    cegui::BkColor background(dc, backColor());
    // In opaque mode the gaps between the dashes are filled with backColor.
    cegui::BkMode mode(dc, platform::OPAQUE);
    cegui::SelectedObject pen(dc, platform::CreatePen(platform::PS_DASH, 1, foreColor()), false);
    const double min = scaleMin();
    const double max = scaleMax();
    for (double level : m_gridLevels) {
        // On a scale from 50 to 250, level 25 stands for 25 * 200 * 0.01 + 50 = 100.
        const int y = rect.top + row(level * (max - min) * 0.01 + min);
        cegui::line(dc, platform::POINT{rect.left, y}, platform::POINT{rect.right, y});
    }
}

}  // namespace Ui
