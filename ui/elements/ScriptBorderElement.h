#pragma once
// "Border": a rectangle frame of "Thickness" pixels in ForeColor, filled with
// BackColor when "Filled". It asks for a square of its thickness and takes
// whatever rectangle the layout gives it.

#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

class ScriptBorderElement : public ScriptGuiElement {
public:
    ScriptBorderElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
        : ScriptGuiElement(name, layout, context, false) {}

    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

private:
    // Whole pixels, from 0 (a pen that still draws one pixel) to 1024.
    int thickness() const;

    ScriptContextPropertyKey<double> m_thickness;
    ScriptContextPropertyKey<bool> m_filled;
};

}  // namespace Ui
