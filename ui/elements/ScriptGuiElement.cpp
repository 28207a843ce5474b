#include "ui/elements/ScriptGuiElement.h"

#include "ui/ScriptError.h"
#include "ui/ScriptRef.h"

namespace Ui {

ScriptGuiElement::ScriptGuiElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context,
                                   bool foreground)
    : GuiElement(foreground), m_name(name), m_context(context), m_layout(layout),
      m_layer(foreground ? LAYER_FOREGROUND : LAYER_BACKGROUND) {}

ScriptGuiElement::ScriptGuiElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context, int layer,
                                   bool ticks)
    : GuiElement(ticks), m_name(name), m_context(context), m_layout(layout), m_layer(layer) {}

bool ScriptGuiElement::isVisible() const { return !m_collapsed && visibleProperty(); }

void ScriptGuiElement::load(const ScriptRef& entry) {
    const ScriptRef layer = entry[L"Layer"];
    if (layer.isValid()) {
        const std::wstring value = layer.getString();
        if (value == L"Foreground")
            m_layer = LAYER_FOREGROUND;
        else if (value == L"Background")
            m_layer = LAYER_BACKGROUND;
        else
            throw ScriptError("Invalid value for 'Layer'");
    }
}

platform::SIZE ScriptGuiElement::measure(platform::HDC dc, int availableWidth, int availableHeight) {
    platform::SIZE size = preferredSize(dc, availableWidth, availableHeight);
    m_collapsed = false;
    if (availableWidth == 0 || m_isCollapsed || m_isHCollapsed) {
        m_collapsed = true;
        size.cx = 0;
    }
    if (availableHeight == 0 || m_isCollapsed || m_isVCollapsed) {
        m_collapsed = true;
        size.cy = 0;
    }
    return size;
}

}  // namespace Ui
