#pragma once
// "Reading": a measured value with its unit as large as the element's area
// allows, the value in one font and the unit in a smaller one of the same
// face, on one baseline, the unit at the right edge and the value ending
// where the unit begins. The colour follows "ReadingLevel" through
// "LevelColors". Without a value it draws "EmptyText" centred in the value's
// font. A new value repaints only the foreground.

#include <optional>

#include "cegui/Font.h"
#include "ui/UiString.h"
#include "ui/elements/LevelColors.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

class ScriptReadingElement : public ScriptGuiElement {
public:
    ScriptReadingElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
        : ScriptGuiElement(name, layout, context, LAYER_FOREGROUND, false) {}

    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    // The largest font pair (value height at most 1000 pixels) whose Fit and
    // UnitsFit texts fit the area; the fonts stay for drawing.
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    // The value font's LOGFONT height of the last measure (0 before one).
    int valueFontHeight() const { return m_valueHeight; }

private:
    void fitTextsChanged();
    void drawEmptyText(platform::HDC dc, const platform::RECT& rect);

    std::optional<cegui::Font> m_valueFont;
    std::optional<cegui::Font> m_unitsFont;
    int m_unitsWidth = 0;
    int m_unitsDescent = 0;
    int m_valueHeight = 0;
    ScriptContextPropertyKey<UiString> m_text;
    ScriptContextPropertyKey<UiString> m_units;
    ScriptContextPropertyKey<UiString> m_emptyText;
    ScriptContextPropertyKey<platform::LOGFONTW> m_font;
    ScriptContextPropertyKey<double> m_unitsFontProportion;
    ScriptContextPropertyKey<double> m_readingLevel;
    ScriptContextOnChangedConnection m_repaintConnection;
    LevelColors m_levelColors;
    ScriptContextPropertyKey<UiString> m_fit;
    ScriptContextPropertyKey<UiString> m_unitsFit;
    ScriptContextOnChangedConnection m_fitConnection;
    UiString m_fitText;
    UiString m_unitsFitText;
};

}  // namespace Ui
