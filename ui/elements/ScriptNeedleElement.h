#pragma once
// "Needle": the analogue meter of the needle screen. The dial (sector
// outline, scale arc, ticks and labels) is drawn in the background pass; the
// needle, and with persistence the traces of every position since the last
// clear, in the foreground pass. The traces live in a bitmap of the needle
// area that starts from a copy of the dial, so a new value repaints only the
// needle area and draws no tick or label.

#include <limits>

#include "cegui/MemoryDc.h"
#include "ui/NumberFormatter.h"
#include "ui/elements/NeedleGeometry.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

class ScriptNeedleElement : public ScriptGuiElement {
public:
    ScriptNeedleElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context);

    void drawBackground(platform::HDC dc, const platform::RECT& rect) override;
    void drawForeground(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    // The dial that the available height holds, at its own size.
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    const NeedleGeometry& geometry() const { return *m_geometry; }
    // The needle's fraction of the sweep for a value: below the scale 0,
    // above it (or not a number) 1.
    static double fraction(double value, double min, double max);

private:
    void clearPersistence();
    void drawNeedle(platform::HDC dc);

    const NeedleGeometry* m_geometry = &smallNeedleGeometry();
    ScriptContextPropertyKey<double> m_scaleMin;
    ScriptContextPropertyKey<double> m_scaleMax;
    ScriptContextOnChangedConnection m_scaleConnection;
    ScriptContextPropertyKey<NumberFormatter> m_formatter;
    ScriptContextPropertyKey<double> m_valueKey;
    ScriptContextOnChangedConnection m_valueConnection;
    ScriptContextPropertyKey<bool> m_showPersistence;
    ScriptContextOnChangedConnection m_persistenceConnection;
    ScriptContextPropertyKey<unsigned long> m_persistColor;
    ScriptContextPropertyKey<unsigned long> m_needleColor;
    ScriptContextPropertyKey<platform::LOGFONTW> m_font;
    // The scale ends of the last dial drawn.
    double m_dialMin = std::numeric_limits<double>::quiet_NaN();
    double m_dialMax = std::numeric_limits<double>::quiet_NaN();
    // The last value received; no needle until the first one.
    double m_value;
    bool m_persistenceOn = false;
    bool m_measured = false;
    cegui::MemoryDc m_persistence;
};

}  // namespace Ui
