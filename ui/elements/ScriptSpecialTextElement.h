#pragma once
// "SpecialText": a one-line text of the foreground that can flash. With
// "Flash" it is shown and hidden on alternate seconds. Only the text's own
// box (one pixel more either side) is filled with BackColor; the rest of the
// element shows what lies behind it. "Font" is read once, at load; "Fit" is
// the text the element is sized for (the displayed text when absent).

#include <optional>

#include "cegui/Font.h"
#include "ui/UiString.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

class ScriptSpecialTextElement : public ScriptGuiElement {
public:
    ScriptSpecialTextElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
        : ScriptGuiElement(name, layout, context, true) {}

    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void tick(bool& redraw) override;
    void load(const ScriptRef& entry) override;
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    // True while the text is in its shown second.
    bool shown() const { return m_phase == 1; }

private:
    void flashChanged();

    bool m_flash = false;
    int m_phase = 1;
    std::optional<cegui::Font> m_font;
    ScriptContextPropertyKey<UiString> m_text;
    ScriptContextPropertyKey<UiString> m_fit;
    ScriptContextPropertyKey<bool> m_flashKey;
    ScriptContextOnChangedConnection m_flashConnection;
    ScriptContextOnChangedConnection m_textConnection;
};

}  // namespace Ui
