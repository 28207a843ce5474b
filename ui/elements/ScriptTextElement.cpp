/*
 * Measures and paints a text label from script properties. load() binds the properties and has
 * takeFit() cache the fit text, shrink flag and format. preferredSize() measures that cached text,
 * while draw() paints the current "Text", so the two can differ. fitChanged() renews the cache and
 * asks for a new layout.
 */
#include "ui/elements/ScriptTextElement.h"

#include <algorithm>

#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/FitFont.h"
#include "cegui/Font.h"
#include "cegui/SelectedObject.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptRef.h"

namespace Ui {

void ScriptTextElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_text = context().parseProperty<UiString>(entry[L"Text"]);
    m_textConnection = repaintOnChange(m_text);
    m_font = context().parseProperty<platform::LOGFONTW>(entry[L"Font"]);
    const ScriptRef fit = entry[L"Fit"];
    // Without "Fit" both keys are the same property, so a change of "Text" also reaches
    // fitChanged().
    m_fit = fit.isValid() ? context().parseProperty<UiString>(fit) : m_text;
    m_shrinkToFit = context().parsePropertyOrDefault<bool>(entry[L"ShrinkToFit"], false);
    m_fitConnection = context().registerOnChanged([this] { fitChanged(); }, m_fit, m_shrinkToFit);
    // The alignment is read once; only its horizontal part counts.
    const auto align = context().parsePropertyOrDefault<cegui::DrawTextFormat>(entry[L"TextAlign"], {platform::DT_LEFT});
    // DT_LEFT is 0, so left alignment leaves no bit set here.
    m_align = currentValue(align).flags & (platform::DT_CENTER | platform::DT_RIGHT);
    // Must follow the line above, because the format is built from m_align.
    takeFit();
}

void ScriptTextElement::takeFit() {
    m_fitText = currentValue(m_fit);
    m_shrink = currentValue(m_shrinkToFit, false);
    // Centred text gives 0x11 when wrapping (DT_CENTER 1, DT_WORDBREAK 0x10) and 0x1 when
    // shrinking.
    m_format.flags = m_align | platform::DT_TOP | (m_shrink ? 0 : platform::DT_WORDBREAK);
}

void ScriptTextElement::fitChanged() {
    // A notification that leaves both values as cached causes no relayout.
    if (currentValue(m_fit) == m_fitText && currentValue(m_shrinkToFit, false) == m_shrink) return;
    // The cache is renewed first because preferredSize() reads it.
    takeFit();
    layout().requestRelayout();
}

platform::SIZE ScriptTextElement::preferredSize(platform::HDC dc, int availableWidth, int availableHeight) {
    platform::LOGFONTW font = currentValue(m_font);
    const std::wstring fit = m_fitText.text();
    if (m_shrink) font.lfHeight = cegui::fitFontHeight(dc, font, fit, availableWidth);
    const cegui::Font made(font);
    const cegui::SelectedObject selected(dc, made);
    platform::RECT bounds{0, 0, std::max(availableWidth, 0), std::max(availableHeight, 0)};
    // DT_CALCRECT only resizes bounds to the text and paints nothing.
    cegui::drawText(dc, fit, bounds, m_format.flags | platform::DT_CALCRECT | platform::DT_NOPREFIX);
    return platform::sizeOf(bounds);
}

void ScriptTextElement::draw(platform::HDC dc, const platform::RECT& rect) {
    const std::wstring text = currentValue(m_text).text();
    platform::LOGFONTW font = currentValue(m_font);
    // At draw time the shown text is fitted, which may be wider than "Fit".
    if (m_shrink) font.lfHeight = cegui::fitFontHeight(dc, font, text, platform::width(rect));
    const cegui::Font made(font);
    // Declared after the font, so it is destroyed before it.
    const cegui::SelectedObject selected(dc, made);
    const cegui::TextColor textColour(dc, foreColor());
    const cegui::BkColor bkColour(dc, backColor());
    platform::RECT bounds = rect;
    cegui::drawText(dc, text, bounds, m_format.flags | platform::DT_NOPREFIX);
}

}  // namespace Ui
