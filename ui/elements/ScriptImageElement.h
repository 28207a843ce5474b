#pragma once
// "Image": an icon resource at its own size, a one-bit icon in ForeColor.
// An "Icon" that names no icon (or none at all) takes no room and draws
// nothing.

#include "ui/IconId.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

class ScriptImageElement : public ScriptGuiElement {
public:
    ScriptImageElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
        : ScriptGuiElement(name, layout, context, false) {}

    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

private:
    ScriptContextPropertyKey<IconId> m_icon;
};

}  // namespace Ui
