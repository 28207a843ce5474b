#pragma once
// "PowerStatus": the battery icon of the status bar. It shows the level of
// "Status"; while charging the icon climbs through the five levels, one a
// second, and an empty battery blinks, in "LowColor" when one is given.

#include <optional>

#include "core/PowerManager.h"
#include "ui/IconId.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

class ScriptPowerStatusElement : public ScriptGuiElement {
public:
    ScriptPowerStatusElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
        : ScriptGuiElement(name, layout, context, true) {}

    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void tick(bool& redraw) override;
    void load(const ScriptRef& entry) override;
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    // The icon shown now; 0 for none.
    IconId icon() const { return m_icon; }

    // Battery icons from empty to full: the steps of the charging animation.
    static constexpr IconId levelIcons[5] = {102, 113, 104, 114, 103};

private:
    void statusChanged();

    ScriptContextPropertyKey<PowerStatus> m_status;
    std::optional<ScriptContextPropertyKey<unsigned long>> m_lowColor;
    int m_lastStatus = -1;
    ScriptContextOnChangedConnection m_statusConnection;
    IconId m_icon = 0;
    int m_phase = 0;
};

}  // namespace Ui
