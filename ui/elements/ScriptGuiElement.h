#pragma once
// The base of every element that gui.json places: its name, its layout and
// script context, its layer, and the collapse rules of measuring. Element
// types read their properties in load(), claim keys, handle keys and user
// commands, and say what size they want.

#include <string>

#include "platform/GdiTypes.h"
#include "ui/elements/GuiElement.h"

namespace Ui {

class LayoutInterface;
class ScriptContext;
class ScriptRef;

class ScriptGuiElement : public GuiElement {
public:
    // Layer 2 and ticked when foreground, else layer 1 and not ticked.
    ScriptGuiElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context, bool foreground);
    ScriptGuiElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context, int layer, bool ticks);
    ~ScriptGuiElement() override = default;

    int layer() const override { return m_layer; }
    // False while the last measure collapsed the element.
    bool isVisible() const override;

    // Reads the element's properties from its layout entry, once, right after
    // construction; the base reads "Layer". Faults throw ScriptError.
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

protected:
    // The element's own visibility while it is not collapsed.
    virtual bool visibleProperty() const { return true; }

    std::wstring m_name;
    ScriptContext& m_context;
    LayoutInterface& m_layout;
    int m_layer;
    // The last seen values of IsCollapsed, IsHCollapsed and IsVCollapsed.
    bool m_isCollapsed = false;
    bool m_isHCollapsed = false;
    bool m_isVCollapsed = false;
    bool m_collapsed = false;  // set by measure when it zeroed a dimension
};

}  // namespace Ui
