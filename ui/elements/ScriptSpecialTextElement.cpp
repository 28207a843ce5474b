/*
 * Draws one line of text that can flash, with m_phase telling whether it is shown (1) or hidden
 * (0). Loading starts it shown, tick flips the phase while flashing is on, and draw skips the
 * hidden phase. The size comes from a separate text if one is given, so the element need not
 * follow the length of what it shows.
 */
#include "ui/elements/ScriptSpecialTextElement.h"

#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/SelectedObject.h"
#include "ui/ScriptRef.h"

namespace Ui {

void ScriptSpecialTextElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_text = context().parseProperty<UiString>(entry[L"Text"]);
    const auto font = context().parseProperty<platform::LOGFONTW>(entry[L"Font"]);
    m_font.reset();
    // The font's value is taken once, here; no handler is attached to its key.
    m_font.emplace(currentValue(font));
    const ScriptRef fit = entry[L"Fit"];
    // Without "Fit" the shown text itself is measured.
    m_fit = fit.isValid() ? context().parseProperty<UiString>(fit) : m_text;
    m_flashKey = context().parsePropertyOrDefault<bool>(entry[L"Flash"], false);
    m_flash = currentValue(m_flashKey, false);
    m_flashConnection = context().registerOnChanged([this] { flashChanged(); }, m_flashKey);
    m_textConnection = repaintOnChange(m_text);
    m_phase = 1;
}

void ScriptSpecialTextElement::flashChanged() {
    m_flash = currentValue(m_flashKey, false);
    // A text that stops flashing in its hidden second shows again at once,
    // rather than staying hidden until it flashes again.
    if (!m_flash && m_phase == 0) {
        m_phase = 1;
        invalidateSelf();
    }
}

void ScriptSpecialTextElement::tick(bool& redraw) {
    // Leaves redraw as it was, so a request already made by the caller is kept.
    if (!m_flash) return;
    m_phase = (m_phase + 1) % 2;
    redraw = true;
}

platform::SIZE ScriptSpecialTextElement::preferredSize(platform::HDC dc, int, int) {
    if (!m_font) return platform::SIZE{0, 0};
    const cegui::SelectedObject selected(dc, *m_font);
    const platform::SIZE extent = cegui::textExtent(dc, currentValue(m_fit).text());
    // The 2 extra pixels are the margin of 1 on each side that draw leaves around the text.
    return platform::SIZE{extent.cx + 2, extent.cy};
}

void ScriptSpecialTextElement::draw(platform::HDC dc, const platform::RECT& rect) {
    const std::wstring text = currentValue(m_text).text();
    if (text.empty() || m_phase == 0 || !m_font) return;
    const cegui::TextColor textColour(dc, foreColor());
    const cegui::TextAlign align(dc, platform::TA_LEFT | platform::TA_TOP);
    const cegui::BkColor bkColour(dc, backColor());
    const cegui::SelectedObject selected(dc, *m_font);
    const platform::SIZE extent = cegui::textExtent(dc, text);
    // A text wider than "Fit" is cut at the element's edge.
    const platform::RECT box = platform::intersect(
        platform::RECT{rect.left, rect.top, rect.left + extent.cx + 2, rect.top + extent.cy}, rect);
    if (platform::isEmpty(box)) return;
    cegui::extTextOut(dc, text, platform::POINT{rect.left + 1, rect.top}, box, platform::ETO_OPAQUE | platform::ETO_CLIPPED);
}

}  // namespace Ui
