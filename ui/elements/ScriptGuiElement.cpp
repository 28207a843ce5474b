/*
 * Holds what elements share: load turns a layout entry into property keys and subscriptions,
 * measure turns the preferred size into the size granted, and isVisible and the colours answer
 * from the keys while drawing. Collapse state runs in two stages: a changed flag is compared in
 * CollapseKeys and asks for a relayout, and the next measure then decides whether the element is
 * hidden.
 */
#include "ui/elements/ScriptGuiElement.h"

#include "ui/LayoutInterface.h"
#include "ui/ScriptError.h"
#include "ui/ScriptLayout.h"
#include "ui/ScriptRef.h"

namespace Ui {

// These tie the literal masks to the key ids: Up, Down, Right and Enter are bits 4, 5, 7 and 8, so
// 0x010 + 0x020 + 0x080 + 0x100 = 0x1B0. Renumbering a key without its mask stops the build.
static_assert((keyBit(KEY_SOFTKEY1) | keyBit(KEY_SOFTKEY2) | keyBit(KEY_SOFTKEY3) | keyBit(KEY_SOFTKEY4)) == KEYS_SOFT);
static_assert((keyBit(KEY_UP) | keyBit(KEY_DOWN) | keyBit(KEY_RIGHT) | keyBit(KEY_ENTER)) == KEYS_MENU);
static_assert((KEYS_MENU | keyBit(KEY_LEFT)) == KEYS_ARROWS_ENTER);
static_assert((KEYS_SOFT | KEYS_ARROWS_ENTER | keyBit(KEY_POWER)) == KEYS_ALL);

void CollapseKeys::read(ScriptContext& context, const ScriptRef& entry) {
    m_isCollapsed = context.parsePropertyOrDefault<bool>(entry[L"IsCollapsed"], false);
    m_isHCollapsed = context.parsePropertyOrDefault<bool>(entry[L"IsHCollapsed"], false);
    m_isVCollapsed = context.parsePropertyOrDefault<bool>(entry[L"IsVCollapsed"], false);
    // Takes the loaded values as the baseline; otherwise the first change would be compared with
    // stale flags.
    update();
}

ScriptContextOnChangedConnection CollapseKeys::subscribe(ScriptContext& context,
                                                         ScriptContext::Callback callback) const {
    return context.registerOnChanged(std::move(callback), m_isCollapsed, m_isHCollapsed, m_isVCollapsed);
}

// Compares the combined directions, not the single flags: with IsCollapsed already true,
// IsHCollapsed turning true changes neither direction and returns false, which spares a relayout.
bool CollapseKeys::update() {
    const bool horizontalBefore = horizontal();
    const bool verticalBefore = vertical();
    m_collapsed = currentValue(m_isCollapsed, false);
    m_hCollapsed = currentValue(m_isHCollapsed, false);
    m_vCollapsed = currentValue(m_isVCollapsed, false);
    return horizontal() != horizontalBefore || vertical() != verticalBefore;
}

ScriptGuiElement::ScriptGuiElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context,
                                   bool foreground)
    : GuiElement(foreground), m_name(name), m_context(context), m_layout(layout),
      m_layer(foreground ? LAYER_FOREGROUND : LAYER_BACKGROUND) {}

ScriptGuiElement::ScriptGuiElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context, int layer,
                                   bool ticks)
    : GuiElement(ticks), m_name(name), m_context(context), m_layout(layout), m_layer(layer) {}

void ScriptGuiElement::invalidateSelf() { m_layout.invalidate(*this); }

void ScriptGuiElement::invalidateForegroundSelf() { m_layout.invalidateForeground(*this); }

bool ScriptGuiElement::isVisible() const { return !m_collapsed && currentValue(m_isVisible, true); }

platform::COLORREF ScriptGuiElement::foreColor() const {
    const unsigned long* colour = m_foreColor.get();
    return colour ? static_cast<platform::COLORREF>(*colour) : 0x000000;
}

platform::COLORREF ScriptGuiElement::backColor() const {
    const unsigned long* colour = m_backColor.get();
    return colour ? static_cast<platform::COLORREF>(*colour) : 0xFFFFFF;
}

void ScriptGuiElement::load(const ScriptRef& entry) {
    const ScriptRef foreColor = entry[L"ForeColor"];
    m_foreColor = foreColor.isValid() ? m_context.parseProperty<unsigned long>(foreColor) : m_layout.defaultForeColor();
    const ScriptRef backColor = entry[L"BackColor"];
    m_backColor = backColor.isValid() ? m_context.parseProperty<unsigned long>(backColor) : m_layout.defaultBackColor();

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

    m_isVisible = m_context.parsePropertyOrDefault<bool>(entry[L"IsVisible"], true);
    // Subscribes only after the key is assigned, since the registration is made for the key passed
    // in.
    m_isVisibleConnection = repaintOnChange(m_isVisible);

    m_collapse.read(m_context, entry);
    m_collapseConnection = m_collapse.subscribe(m_context, [this] {
        if (m_collapse.update()) m_layout.requestRelayout();
    });
}

platform::SIZE ScriptGuiElement::measure(platform::HDC dc, int availableWidth, int availableHeight) {
    // Asked for even when collapsed, because the other dimension is kept: a preferred 40 by 12
    // under IsHCollapsed becomes 0 by 12, yet the element is hidden as a whole.
    platform::SIZE size = preferredSize(dc, availableWidth, availableHeight);
    // Cleared on every measure, so an element hidden by the last one can show again.
    m_collapsed = false;
    if (availableWidth == 0 || m_collapse.horizontal()) {
        m_collapsed = true;
        size.cx = 0;
    }
    if (availableHeight == 0 || m_collapse.vertical()) {
        m_collapsed = true;
        size.cy = 0;
    }
    return size;
}

}  // namespace Ui
