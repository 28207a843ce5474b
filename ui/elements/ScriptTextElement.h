#pragma once
// "Text": the general label. "Text" is drawn with "Font" in ForeColor on
// BackColor, aligned by "TextAlign" (read once), wrapped at word breaks
// within the element; with "ShrinkToFit" it stays on one line and its font
// shrinks until the text fits the width. "Fit" is the text the element is
// sized for (the displayed text itself when absent).

#include "cegui/DrawTextFormat.h"
#include "ui/UiString.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

class ScriptTextElement : public ScriptGuiElement {
public:
    ScriptTextElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
        : ScriptGuiElement(name, layout, context, false) {}

    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

private:
    void fitChanged();
    void takeFit();

    // The DrawText format: the alignment, with word breaks unless shrinking.
    cegui::DrawTextFormat m_format;
    platform::UINT m_align = platform::DT_LEFT;
    ScriptContextPropertyKey<UiString> m_text;
    ScriptContextOnChangedConnection m_textConnection;
    ScriptContextPropertyKey<platform::LOGFONTW> m_font;
    ScriptContextPropertyKey<UiString> m_fit;
    ScriptContextPropertyKey<bool> m_shrinkToFit;
    ScriptContextOnChangedConnection m_fitConnection;
    UiString m_fitText;
    bool m_shrink = false;
};

}  // namespace Ui
