#pragma once
// The base of every element that gui.json places: its name, its layout and
// script context, its layer, its common properties (colours, visibility and
// the collapse flags) and the collapse rules of measuring. Element types
// read their own properties in load() after the base's, claim keys, handle
// keys and user commands, and say what size they want.
//
// An element holds keys of script properties, never their values: it reads
// the current value through the key whenever it draws or measures.

#include <string>

#include "platform/GdiTypes.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptContextPropertyKey.h"
#include "ui/elements/GuiElement.h"

namespace Ui {

class LayoutInterface;
class ScriptRef;

// The claimed-keys mask: bit n stands for key id n (0 to 3 the soft keys,
// 4 Up, 5 Down, 6 Left, 7 Right, 8 Enter, 9 Power).
constexpr unsigned long keyBit(int keyId) { return 1ul << keyId; }
constexpr unsigned long KEYS_SOFT = 0x00F;          // the four soft keys
constexpr unsigned long KEYS_MENU = 0x1B0;          // Up, Down, Right, Enter
constexpr unsigned long KEYS_ARROWS_ENTER = 0x1F0;  // Up, Down, Left, Right, Enter
constexpr unsigned long KEYS_ALL = 0x3FF;

// The current value behind a key, or the fallback when the property is gone.
template <typename T>
T currentValue(const ScriptContextPropertyKey<T>& key, const T& fallback = T()) {
    const T* value = key.get();
    return value ? *value : fallback;
}

// The collapse flags of an element or group entry ("IsCollapsed",
// "IsHCollapsed", "IsVCollapsed", false when absent) and the values last
// seen. Collapsed alone takes both the width and the height.
class CollapseKeys {
public:
    void read(ScriptContext& context, const ScriptRef& entry);
    ScriptContextOnChangedConnection subscribe(ScriptContext& context, ScriptContext::Callback callback) const;
    // Takes the current values; true when the width's or the height's
    // collapse changed with them.
    bool update();

    bool horizontal() const { return m_collapsed || m_hCollapsed; }
    bool vertical() const { return m_collapsed || m_vCollapsed; }

private:
    ScriptContextPropertyKey<bool> m_isCollapsed;
    ScriptContextPropertyKey<bool> m_isHCollapsed;
    ScriptContextPropertyKey<bool> m_isVCollapsed;
    bool m_collapsed = false;
    bool m_hCollapsed = false;
    bool m_vCollapsed = false;
};

class ScriptGuiElement : public GuiElement {
public:
    // Layer 2 and ticked when foreground, else layer 1 and not ticked.
    ScriptGuiElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context, bool foreground);
    ScriptGuiElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context, int layer, bool ticks);
    ~ScriptGuiElement() override = default;

    int layer() const override { return m_layer; }
    // False while the last measure collapsed the element, else "IsVisible".
    bool isVisible() const override;

    // Reads the element's properties from its layout entry, once, right after
    // construction: "ForeColor" and "BackColor" (the view's when absent),
    // "Layer", "IsVisible", "IsCollapsed", "IsHCollapsed", "IsVCollapsed".
    // Faults throw ScriptError.
    virtual void load(const ScriptRef& entry);
    // Bit n for key id n (0 "SoftKey1" ... 9 "Power").
    virtual unsigned long claimedKeys() const { return 0; }
    virtual void handleKey(int keyId) { (void)keyId; }
    // A command word offered to the elements of the top view; unknown words are ignored.
    virtual void userCommand(const std::wstring& word) { (void)word; }
    virtual platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) = 0;

    // The preferred size, with a dimension of 0 where nothing is available or
    // the element is collapsed in that direction (and it is then hidden).
    platform::SIZE measure(platform::HDC dc, int availableWidth, int availableHeight);

    const std::wstring& name() const { return m_name; }
    // The current colours (COLORREF); black and white before load.
    platform::COLORREF foreColor() const;
    platform::COLORREF backColor() const;
    const ScriptContextPropertyKey<unsigned long>& foreColorKey() const { return m_foreColor; }
    const ScriptContextPropertyKey<unsigned long>& backColorKey() const { return m_backColor; }

protected:
    LayoutInterface& layout() const { return m_layout; }
    ScriptContext& context() const { return m_context; }

    // Subscriptions for value properties: a change repaints the whole
    // element, or only its foreground (values that change often).
    template <typename... Keys>
    ScriptContextOnChangedConnection repaintOnChange(const Keys&... keys) {
        return m_context.registerOnChanged([this] { invalidateSelf(); }, keys...);
    }
    template <typename... Keys>
    ScriptContextOnChangedConnection repaintForegroundOnChange(const Keys&... keys) {
        return m_context.registerOnChanged([this] { invalidateForegroundSelf(); }, keys...);
    }
    void invalidateSelf();
    void invalidateForegroundSelf();

    std::wstring m_name;
    ScriptContextPropertyKey<unsigned long> m_foreColor;
    ScriptContextPropertyKey<unsigned long> m_backColor;
    ScriptContextPropertyKey<bool> m_isVisible;
    ScriptContext& m_context;
    LayoutInterface& m_layout;
    int m_layer;
    ScriptContextOnChangedConnection m_isVisibleConnection;
    CollapseKeys m_collapse;
    ScriptContextOnChangedConnection m_collapseConnection;
    bool m_collapsed = false;  // set by measure when it zeroed a dimension
};

}  // namespace Ui
