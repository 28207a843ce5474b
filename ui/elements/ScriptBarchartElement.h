#pragma once
// "Barchart": the horizontal bar graph of the bar-graph screen. The scale
// (end labels, axis line and ticks) is drawn in the background pass, the
// bar under it in the foreground pass, so a new value repaints only the bar.

#include "ui/UiString.h"
#include "ui/elements/LevelColors.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

class ScriptBarchartElement : public ScriptGuiElement {
public:
    // Margin at each end of the track, the bar's height, the tick lengths.
    static constexpr int margin = 7;
    static constexpr int barHeight = 8;
    static constexpr int majorTick = 11;
    static constexpr int mediumTick = 7;
    static constexpr int minorTick = 4;

    ScriptBarchartElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
        : ScriptGuiElement(name, layout, context, LAYER_BOTH, false) {}

    void drawBackground(platform::HDC dc, const platform::RECT& rect) override;
    void drawForeground(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    // The available width, and the font's height plus the ticks and the bar.
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    // The bar's length in pixels on a track w pixels long.
    static int barWidth(double value, double min, double max, int trackWidth);

private:
    LevelColors m_levelColors;
    ScriptContextPropertyKey<platform::LOGFONTW> m_font;
    ScriptContextPropertyKey<double> m_scaleMin;
    ScriptContextPropertyKey<double> m_scaleMax;
    ScriptContextPropertyKey<UiString> m_scaleMinText;
    ScriptContextPropertyKey<UiString> m_scaleMaxText;
    ScriptContextPropertyKey<double> m_readingLevel;
    ScriptContextPropertyKey<double> m_value;
    ScriptContextOnChangedConnection m_scaleConnection;
    ScriptContextOnChangedConnection m_valueConnection;
};

}  // namespace Ui
