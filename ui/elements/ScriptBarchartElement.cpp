/*
 * Draws a horizontal scale with end texts and ticks in the background pass and a coloured bar in
 * the foreground pass. Both passes read the current property values when they run and derive the
 * same track from the rectangle and its margins, which keeps the bar's end in line with the ticks.
 * Loading ties the scale's properties to a full repaint and the value and level to a foreground
 * one.
 */
#include "ui/elements/ScriptBarchartElement.h"

#include <cmath>

#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/Font.h"
#include "cegui/SelectedObject.h"
#include "core/Saturate.h"
#include "platform/Gdi.h"
#include "ui/ScriptRef.h"
#include "ui/ScriptValueType.h"
#include "ui/elements/AxisTicks.h"

namespace Ui {

void ScriptBarchartElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_scaleMin = context().parsePropertyOrDefault<double>(entry[L"ScaleMin"], 0.0);
    m_scaleMax = context().parsePropertyOrDefault<double>(entry[L"ScaleMax"], 0.0);
    m_scaleMinText = context().parseProperty<UiString>(entry[L"ScaleMinText"]);
    m_scaleMaxText = context().parseProperty<UiString>(entry[L"ScaleMaxText"]);
    // The keys must be parsed before this call, which subscribes to them. A scale change alters
    // both the cached background and the bar's length.
    m_scaleConnection = repaintOnChange(m_scaleMin, m_scaleMax, m_scaleMinText, m_scaleMaxText);
    m_value = context().parsePropertyOrDefault<double>(entry[L"Value"], 0.0);
    m_font = context().parseProperty<platform::LOGFONTW>(entry[L"Font"]);
    m_readingLevel = context().parsePropertyOrDefault<double>(entry[L"ReadingLevel"], 0.0);
    m_levelColors.load(context(), entry[L"LevelColors"]);
    // Neither of these two properties is used by drawBackground, so the cached scale can stay.
    m_valueConnection = repaintForegroundOnChange(m_value, m_readingLevel);
}

platform::SIZE ScriptBarchartElement::preferredSize(platform::HDC dc, int availableWidth, int) {
    const cegui::Font font(currentValue(m_font, ScriptValueType<platform::LOGFONTW>::makeDefault()));
    // GetTextMetricsW measures the font selected into the device context, so the selection has to
    // come first.
    cegui::SelectedObject selected(dc, font);
    platform::TEXTMETRICW metrics{};
    platform::GetTextMetricsW(dc, &metrics);
    // A font 16 pixels high gives 16 + 11 + 8 = 35, stacked as text, ticks and bar.
    return {availableWidth, metrics.tmHeight + majorTick + barHeight};
}

int ScriptBarchartElement::barWidth(double value, double min, double max, int trackWidth) {
    if (trackWidth <= 0) return 0;
    // With min equal to max this divides by zero: a value above them gives infinity and a full
    // bar, a value equal to them gives NaN and no bar.
    double fraction = (value - min) / (max - min);
    if (fraction > 1) fraction = 1;
    if (!(fraction >= 0)) fraction = 0;  // below the scale, or not a number
    // Adding 0.5 rounds to the nearest pixel: 0.256 of a track of 100 is 25.6, drawn as 26.
    return core::saturatingCast<int>(trackWidth * fraction + 0.5, 0);
}

void ScriptBarchartElement::drawBackground(platform::HDC dc, const platform::RECT& rect) {
    const double min = currentValue(m_scaleMin, 0.0);
    const double max = currentValue(m_scaleMax, 0.0);
    const cegui::Font font(currentValue(m_font, ScriptValueType<platform::LOGFONTW>::makeDefault()));
    cegui::SelectedObject pen(dc, platform::CreatePen(platform::PS_SOLID, 1, foreColor()), false);
    cegui::SelectedObject selectedFont(dc, font);
    cegui::BkMode mode(dc, platform::TRANSPARENT);
    cegui::TextColor colour(dc, foreColor());
    {
        cegui::TextAlign align(dc, platform::TA_LEFT | platform::TA_TOP);
        cegui::extTextOut(dc, currentValue(m_scaleMinText).text(), platform::POINT{rect.left, rect.top});
    }
    {
        // With right alignment the point is the text's right end, so the text needs no measuring.
        cegui::TextAlign align(dc, platform::TA_RIGHT | platform::TA_TOP);
        cegui::extTextOut(dc, currentValue(m_scaleMaxText).text(), platform::POINT{rect.right, rect.top});
    }

    // A rectangle narrower than its margins has no track to draw.
    const int w = rect.right - rect.left - 2 * margin;
    if (w <= 0) return;
    // Scale units per pixel: 0 to 100 on a 200-pixel track gives 0.5. Ticks at least 3 pixels
    // apart then need a step of 1.5 units or more, and computeAxisTicks settles on 2 units, with a
    // major tick every 10.
    const double perPixel = (max - min) / w;
    const int x0 = rect.left + margin;
    const int y = rect.bottom - barHeight;
    cegui::line(dc, platform::POINT{x0, y}, platform::POINT{x0 + w, y});

    const AxisTicks ticks = computeAxisTicks(min, max, 3 * perPixel, 1.5);
    const auto drawTicks = [&](const std::vector<double>& values, int length) {
        for (double v : values) {
            // The clamp keeps a tick on the axis line when rounding would put it past an end. An
            // empty scale has perPixel 0 but also yields no ticks, so this division is not
            // reached.
            const int x = x0 + std::clamp(core::saturatingCast<int>((v - min) / perPixel, 0), 0, w);
            cegui::line(dc, platform::POINT{x, y}, platform::POINT{x, y - length});
        }
    };
    drawTicks(ticks.major, majorTick);
    drawTicks(ticks.medium, mediumTick);
    drawTicks(ticks.minor, minorTick);
}

void ScriptBarchartElement::drawForeground(platform::HDC dc, const platform::RECT& rect) {
    const int w = rect.right - rect.left - 2 * margin;
    const int width = barWidth(currentValue(m_value, 0.0), currentValue(m_scaleMin, 0.0),
                               currentValue(m_scaleMax, 0.0), w);
    // Also covers a rectangle narrower than its margins, for which barWidth returns 0. Nothing is
    // drawn then, and the background shows through.
    if (width <= 0) return;
    const int x0 = rect.left + margin;
    const platform::COLORREF colour = m_levelColors.pick(currentValue(m_readingLevel, 0.0), foreColor());
    cegui::fillSolidRect(dc, platform::RECT{x0, rect.bottom - barHeight, x0 + width, rect.bottom}, colour);
}

}  // namespace Ui
