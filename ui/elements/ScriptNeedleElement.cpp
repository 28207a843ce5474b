/*
 * Shows a value as a needle on a dial, optionally with a trace of earlier positions.
 * preferredSize() picks the dial's geometry and sizes the trace bitmap. clearPersistence() resets
 * that bitmap by running drawBackground() into it. Each new value is stored, drawn into the bitmap
 * while persistence is on, and then shown by drawForeground(), which copies the bitmap and draws
 * the live needle over it. drawBackground() also notes the scale it drew, and the scale callback
 * compares against that.
 */
#include "ui/elements/ScriptNeedleElement.h"

#include <cmath>
#include <limits>

#include "cegui/ClipRect.h"
#include "cegui/DcOrigin.h"
#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/Font.h"
#include "cegui/ScreenDc.h"
#include "cegui/SelectedObject.h"
#include "platform/Gdi.h"
#include "ui/ScriptRef.h"
#include "ui/ScriptValueType.h"

namespace Ui {

namespace {

platform::HGDIOBJ solidPen(int width, platform::COLORREF colour) {
    return platform::CreatePen(platform::PS_SOLID, width, colour);
}

}  // namespace

// The trace bitmap is a single pixel here; preferredSize() gives it its real size once the dial is
// known.
ScriptNeedleElement::ScriptNeedleElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
    : ScriptGuiElement(name, layout, context, LAYER_BOTH, false),
      m_value(std::numeric_limits<double>::quiet_NaN()),
      m_persistence(cegui::ScreenDc(), 1, 1) {}

void ScriptNeedleElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_scaleMin = context().parsePropertyOrDefault<double>(entry[L"ScaleMin"], 0.0);
    m_scaleMax = context().parsePropertyOrDefault<double>(entry[L"ScaleMax"], 0.0);
    m_scaleConnection = context().registerOnChanged(
        [this] {
            // The screens send the scale again with every settings refresh;
            // only a scale other than the dial's clears the traces.
            if (currentValue(m_scaleMin, 0.0) == m_dialMin && currentValue(m_scaleMax, 0.0) == m_dialMax) return;
            // The noted scale starts as NaN, which equals nothing, so a change that comes before
            // any dial was drawn always gets through to here.
            clearPersistence();
            invalidateSelf();
        },
        m_scaleMin, m_scaleMax);
    m_formatter = context().parseProperty<NumberFormatter>(entry[L"NeedleFormatter"]);
    m_valueKey = context().parsePropertyOrDefault<double>(entry[L"Value"], 0.0);
    m_valueConnection = context().registerOnChanged(
        [this] {
            // The value is stored before anything is drawn, since drawNeedle() reads m_value and
            // not the property.
            m_value = currentValue(m_valueKey, 0.0);
            if (m_persistenceOn) {
                const NeedleGeometry& g = *m_geometry;
                // Puts the pivot at (0, 0) as drawNeedle() expects, measured from the corner of
                // the needle area because the bitmap covers no more than that.
                cegui::DcOrigin origin(m_persistence, g.pivotX - g.needleAreaLeft, g.pivotY - g.needleAreaTop, true);
                // The colour is read for each trace, so a new PersistColor leaves the older traces
                // as they were drawn.
                cegui::SelectedObject pen(m_persistence, solidPen(2, currentValue(m_persistColor, 0ul)), false);
                drawNeedle(m_persistence);
            }
            invalidateForegroundSelf();
        },
        m_valueKey);
    m_showPersistence = context().parsePropertyOrDefault<bool>(entry[L"ShowPersistence"], false);
    m_persistenceConnection = context().registerOnChanged(
        [this] {
            // The flag must be set first: clearPersistence() returns at once while it is off.
            // Switching on thus starts from a fresh copy of the dial, and after switching off the
            // old bitmap is simply no longer copied.
            m_persistenceOn = currentValue(m_showPersistence, false);
            clearPersistence();
            invalidateForegroundSelf();
        },
        m_showPersistence);
    m_persistColor = context().parsePropertyOrDefault<unsigned long>(entry[L"PersistColor"], 0ul);
    m_needleColor = context().parsePropertyOrDefault<unsigned long>(entry[L"NeedleColor"], 0ul);
    m_font = context().parseProperty<platform::LOGFONTW>(entry[L"Font"]);
}

platform::SIZE ScriptNeedleElement::preferredSize(platform::HDC dc, int, int availableHeight) {
    // Geometries are compared by address. m_measured forces the bitmap to be made on the first
    // call even if the small dial, preset in m_geometry, is the one chosen.
    const NeedleGeometry* geometry = &needleGeometryFor(availableHeight);
    // The view lays itself out again whenever a text beside the dial changes;
    // the same dial keeps its traces.
    if (geometry != m_geometry || !m_measured) {
        m_geometry = geometry;
        m_measured = true;
        m_persistence.createBitmap(dc, m_geometry->needleAreaWidth, m_geometry->needleAreaHeight);
        clearPersistence();
    }
    return {m_geometry->width, m_geometry->height};
}

// Without persistence the bitmap is never shown, so the work is saved; switching it on comes
// through here again.
void ScriptNeedleElement::clearPersistence() {
    if (!m_persistenceOn) return;
    const NeedleGeometry& g = *m_geometry;
    cegui::fillSolidRect(m_persistence, platform::RECT{0, 0, g.needleAreaWidth, g.needleAreaHeight}, backColor());
    // The whole dial is drawn, shifted so that the needle area lands on the bitmap's corner. For
    // an area starting 10 pixels in, the rectangle's left is -10 and the columns before it fall
    // outside.
    drawBackground(m_persistence, platform::RECT{-g.needleAreaLeft, -g.needleAreaTop, g.width - g.needleAreaLeft,
                                                 g.height - g.needleAreaTop});
}

// Draws to the screen or, for clearPersistence(), into the trace bitmap; rect says where the
// element's corner lies in either.
void ScriptNeedleElement::drawBackground(platform::HDC dc, const platform::RECT& rect) {
    const NeedleGeometry& g = *m_geometry;
    const double min = m_dialMin = currentValue(m_scaleMin, 0.0);
    const double max = m_dialMax = currentValue(m_scaleMax, 0.0);
    const double span = max - min;
    const cegui::Font font(currentValue(m_font, ScriptValueType<platform::LOGFONTW>::makeDefault()));
    cegui::SelectedObject brush(dc, platform::GetStockObject(platform::NULL_BRUSH), true);
    cegui::SelectedObject pen(dc, solidPen(1, foreColor()), false);
    cegui::SelectedObject selectedFont(dc, font);
    cegui::TextColor textColour(dc, foreColor());
    // From here on coordinates count from the pivot, with y growing downwards, so points above it
    // have a negative y.
    cegui::DcOrigin origin(dc, rect.left + g.pivotX, rect.top + g.pivotY, false);

    // The sector: from the ends of the needle's reach down to the element's last row.
    const int y = rect.bottom - rect.top - g.pivotY - 1;
    platform::POINT p1 = g.pointAt(0, g.needleLength);
    platform::POINT p4 = g.pointAt(1, g.needleLength);
    // The outline runs one pixel outside the needle's two end positions.
    p1 = platform::POINT{p1.x - 1, p1.y + 1};
    p4 = platform::POINT{p4.x + 1, p4.y + 1};
    const platform::POINT p2{g.edgeX(0, y) - 1, y};
    const platform::POINT p3{g.edgeX(1, y) + 1, y};
    cegui::line(dc, p1, p2);
    cegui::line(dc, p2, p3);
    cegui::line(dc, p3, p4);

    // The thin pen is given back before the thicker one for the arc is selected.
    pen.restore();
    pen.select(solidPen(2, foreColor()), false);
    {
        // Only the arc above the sweep's ends is left of the circle.
        cegui::ClipRect clip(dc, platform::RECT{-g.radius, -g.radius, g.radius, g.pointAt(0, g.radius).y + 1});
        cegui::ellipse(dc, platform::RECT{-g.radius, -g.radius, g.radius, g.radius});
    }

    // Turns the wanted pixel distance between ticks into scale units. With a spacing of 20 on an
    // arc 200 long, a span of 50 gives 20 / 200 * 50 = 5 units.
    const AxisTicks ticks = computeAxisTicks(min, max, g.tickSpacing / (g.radius * g.sweep) * span, 1.5);
    const NeedleLabels labels = needleLabels(ticks, span, g.labelSpacing);
    const NumberFormatter formatter = currentValue(m_formatter);
    cegui::BkMode mode(dc, platform::TRANSPARENT);
    cegui::TextAlign align(dc, platform::TA_BASELINE | platform::TA_CENTER);
    const auto drawTicks = [&](const std::vector<double>& values, int length, auto labelled) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double t = (values[i] - min) / span;
            cegui::line(dc, g.pointAt(t, g.radius), g.pointAt(t, g.radius + length));
            // A dial without a formatter has no labels.
            if (labelled(i) && formatter) cegui::extTextOut(dc, formatter(values[i]), g.pointAt(t, g.labelRadius));
        }
    };
    // With everyMajor 2, ticks 0, 2, 4 and so on get labels. It must not be 0, as it is the
    // divisor.
    drawTicks(ticks.major, g.majorTick, [&](std::size_t i) { return i % static_cast<std::size_t>(labels.everyMajor) == 0; });
    drawTicks(ticks.medium, g.mediumTick, [&](std::size_t) { return labels.mediums; });
    drawTicks(ticks.minor, g.minorTick, [](std::size_t) { return false; });
}

double ScriptNeedleElement::fraction(double value, double min, double max) {
    // On a scale of 0 to 50, 60 gives 1.2 and becomes 1, while -5 gives -0.1 and becomes 0.
    // Without span, a value equal to both ends gives 0 / 0, not a number, and so becomes 1.
    double t = (value - min) / (max - min);
    if (!(t <= 1)) t = 1;  // above the scale, or not a number
    if (t < 0) t = 0;
    return t;
}

// The caller must have moved the origin to the pivot and selected the pen; that is how one routine
// serves both trace and live needle.
void ScriptNeedleElement::drawNeedle(platform::HDC dc) {
    if (std::isnan(m_value)) return;
    const double t = fraction(m_value, currentValue(m_scaleMin, 0.0), currentValue(m_scaleMax, 0.0));
    cegui::line(dc, platform::POINT{0, 0}, m_geometry->pointAt(t, m_geometry->needleLength));
}

void ScriptNeedleElement::drawForeground(platform::HDC dc, const platform::RECT& rect) {
    const NeedleGeometry& g = *m_geometry;
    const platform::RECT area{rect.left + g.needleAreaLeft, rect.top + g.needleAreaTop,
                              rect.left + g.needleAreaLeft + g.needleAreaWidth,
                              rect.top + g.needleAreaTop + g.needleAreaHeight};
    cegui::ClipRect clip(dc, area);
    // Copied before the origin moves, because area is given in the same coordinates as rect. It
    // also comes before the needle, which would otherwise be covered.
    if (m_persistenceOn) cegui::bitBlt(dc, area, m_persistence, platform::POINT{0, 0}, platform::SRCCOPY);
    cegui::DcOrigin origin(dc, rect.left + g.pivotX, rect.top + g.pivotY, false);
    cegui::SelectedObject pen(dc, solidPen(2, currentValue(m_needleColor, 0ul)), false);
    drawNeedle(dc);
}

}  // namespace Ui
