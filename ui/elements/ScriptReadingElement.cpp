/*
 * Fits a value and its unit into the element's area and draws them on a shared baseline.
 * preferredSize() finds the fonts by measuring the fit texts and shrinking until they fit, and
 * keeps the fonts, the unit's width and its descent. draw() places the current texts from these
 * kept measures, so a measure has to come first. A changed fit text asks for a new layout, whereas
 * changes of the other bound texts and the level repaint the foreground.
 */
#include "ui/elements/ScriptReadingElement.h"

#include <algorithm>
#include <cmath>

#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/SelectedObject.h"
#include "core/Saturate.h"
#include "platform/Gdi.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptRef.h"
#include "ui/ScriptValueType.h"

namespace Ui {

namespace {

// Negative, as GDI then takes the size as character height without internal leading. The search
// starts here and only shrinks.
constexpr int startHeight = -1000;

// A LOGFONT height scaled and truncated, at least one pixel (-1).
int scaledHeight(int height, double factor) {
    // A height of -1000 by 0.3337 gives -333, and -2 by 0.3 would truncate to 0, which becomes -1
    // because GDI reads 0 as a default height.
    const int scaled = core::saturatingCast<int>(height * factor, -1);
    return scaled > -1 ? -1 : scaled;
}

}  // namespace

void ScriptReadingElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_text = context().parseProperty<UiString>(entry[L"Text"]);
    m_units = context().parseProperty<UiString>(entry[L"Units"]);
    m_emptyText = context().parsePropertyOrDefault<UiString>(entry[L"EmptyText"], UiString());
    m_font = context().parseProperty<platform::LOGFONTW>(entry[L"Font"]);
    m_unitsFontProportion = context().parsePropertyOrDefault<double>(entry[L"UnitsFontProportion"], 1.0);
    // Without templates the shown texts size the fonts themselves.
    m_fit = entry[L"Fit"].isValid() ? context().parseProperty<UiString>(entry[L"Fit"]) : m_text;
    m_unitsFit = entry[L"UnitsFit"].isValid() ? context().parseProperty<UiString>(entry[L"UnitsFit"]) : m_units;
    // Without a "Fit" entry m_fit is the shown text itself, so a new value can then lead to a new
    // layout too.
    m_fitConnection = context().registerOnChanged([this] { fitTextsChanged(); }, m_fit, m_unitsFit);
    // Remembered so that fitTextsChanged() can tell a real change from a notification with the
    // same texts.
    m_fitText = currentValue(m_fit);
    m_unitsFitText = currentValue(m_unitsFit);
    m_readingLevel = context().parsePropertyOrDefault<double>(entry[L"ReadingLevel"], -1.0);
    m_levelColors.load(context(), entry[L"LevelColors"]);
    m_repaintConnection = repaintForegroundOnChange(m_text, m_units, m_readingLevel, m_emptyText);
}

void ScriptReadingElement::fitTextsChanged() {
    UiString fit = currentValue(m_fit);
    UiString unitsFit = currentValue(m_unitsFit);
    if (fit == m_fitText && unitsFit == m_unitsFitText) return;
    m_fitText = std::move(fit);
    m_unitsFitText = std::move(unitsFit);
    layout().requestRelayout();
}

platform::SIZE ScriptReadingElement::preferredSize(platform::HDC dc, int availableWidth, int availableHeight) {
    platform::LOGFONTW font = currentValue(m_font, ScriptValueType<platform::LOGFONTW>::makeDefault());
    double proportion = currentValue(m_unitsFontProportion, 1.0);
    // A proportion that is no size at all keeps the unit as high as the value.
    if (!(proportion > 0) || !std::isfinite(proportion)) proportion = 1.0;
    const std::wstring fit = currentValue(m_fit).text();
    const std::wstring unitsFit = currentValue(m_unitsFit).text();

    int height = startHeight;
    platform::SIZE size{0, 0};
    for (;;) {
        font.lfHeight = height;
        m_valueFont.reset();
        m_valueFont.emplace(font);
        // The unit's font differs from the value's in height alone, so it is derived anew from
        // each height tried.
        font.lfHeight = scaledHeight(height, proportion);
        m_unitsFont.reset();
        m_unitsFont.emplace(font);

        platform::SIZE units{};
        platform::TEXTMETRICW unitsMetrics{};
        {
            // The block ends the selection before the next pass destroys this font, since GDI does
            // not delete a font that is still selected into a DC.
            cegui::SelectedObject selected(dc, *m_unitsFont);
            units = cegui::textExtent(dc, unitsFit);
            platform::GetTextMetricsW(dc, &unitsMetrics);
        }
        platform::SIZE value{};
        platform::TEXTMETRICW valueMetrics{};
        {
            cegui::SelectedObject selected(dc, *m_valueFont);
            value = cegui::textExtent(dc, fit);
            platform::GetTextMetricsW(dc, &valueMetrics);
        }
        // Ascent less internal leading leaves out the room for accents, so the text can grow
        // closer to the top of the area.
        const int unitsCap = unitsMetrics.tmAscent - unitsMetrics.tmInternalLeading;
        const int valueCap = valueMetrics.tmAscent - valueMetrics.tmInternalLeading;
        // Overwritten on each pass, so after the loop these describe the fonts that were kept.
        m_unitsWidth = units.cx;
        m_unitsDescent = unitsMetrics.tmDescent;
        m_valueHeight = height;
        // Below the baseline just the unit's descent is counted, matching draw(), which puts the
        // baseline that far above the bottom edge.
        size = {value.cx + units.cx, std::max(valueCap, unitsCap) + unitsMetrics.tmDescent};

        // For an area of 300 by 100 and a size of 1500 by 800 the ratios are 0.2 and 0.125; the
        // smaller one takes the height from -1000 to -125. The division is in floating point, so a
        // zero extent gives infinity or NaN instead of a trap.
        const double factor = std::min(static_cast<double>(availableWidth) / size.cx,
                                       static_cast<double>(availableHeight) / size.cy);
        // Not below 1, or no number at all (empty texts in no space): done.
        if (!(factor < 1) || height == -1) break;
        // Text extents do not scale exactly with the font height, so the new height is measured
        // again. Truncating towards zero makes each pass smaller by at least one, which ends the
        // loop at -1 at the latest.
        height = scaledHeight(height, factor);
    }
    return size;
}

void ScriptReadingElement::draw(platform::HDC dc, const platform::RECT& rect) {
    if (!m_valueFont || !m_unitsFont) return;  // not measured yet
    const std::wstring text = currentValue(m_text).text();
    const std::wstring units = currentValue(m_units).text();
    const platform::COLORREF colour = m_levelColors.pick(currentValue(m_readingLevel, -1.0), foreColor());

    cegui::TextColor textColour(dc, colour);
    cegui::BkMode mode(dc, platform::TRANSPARENT);
    cegui::SelectedObject selected(dc);
    const int baseline = rect.bottom - m_unitsDescent;
    // An empty value hides the unit as well, even when one is set.
    if (text.empty()) {
        drawEmptyText(dc, rect);
    } else if (!units.empty()) {
        // The width comes from the units fit text, not the unit shown: with a right edge of 300
        // and a width of 60, the unit starts and the value ends at 240. A shorter unit therefore
        // does not move the value.
        const platform::POINT at{rect.right - m_unitsWidth, baseline};
        {
            cegui::TextAlign align(dc, platform::TA_BASELINE | platform::TA_LEFT);
            selected.select(*m_unitsFont);
            cegui::extTextOut(dc, units, at);
        }
        cegui::TextAlign align(dc, platform::TA_BASELINE | platform::TA_RIGHT);
        selected.select(*m_valueFont);
        cegui::extTextOut(dc, text, at);
    } else {
        cegui::TextAlign align(dc, platform::TA_BASELINE | platform::TA_CENTER);
        selected.select(*m_valueFont);
        cegui::extTextOut(dc, text, platform::POINT{rect.left + (rect.right - rect.left) / 2, baseline});
    }
}

// Without a value the area says why (a status, or that the head waits for
// a pulse) in the value's font, smaller where the text is wider than the area.
void ScriptReadingElement::drawEmptyText(platform::HDC dc, const platform::RECT& rect) {
    // Depends on draw() having checked m_valueFont and set the text colour and the transparent
    // background.
    const std::wstring said = currentValue(m_emptyText).text();
    if (said.empty()) return;
    const int width = rect.right - rect.left;
    std::optional<cegui::Font> smaller;
    int wide = 0;
    {
        cegui::SelectedObject measured(dc, *m_valueFont);
        wide = cegui::textExtent(dc, said).cx;
    }
    // Rounded glyph widths may keep a scaled text a little too wide: shrink again.
    platform::LOGFONTW font = currentValue(m_font, ScriptValueType<platform::LOGFONTW>::makeDefault());
    font.lfHeight = m_valueHeight;
    // Since wide is above a positive width here, the division below cannot be by zero. An area
    // without width skips the loop and keeps the value's font.
    while (wide > width && width > 0 && font.lfHeight < -1) {
        // From -80, a text 400 wide in an area of 300 goes to -60. The second operand guarantees a
        // step of at least one pixel.
        font.lfHeight = std::max(scaledHeight(font.lfHeight, static_cast<double>(width) / wide), font.lfHeight + 1);
        smaller.reset();
        smaller.emplace(font);
        cegui::SelectedObject measured(dc, *smaller);
        wide = cegui::textExtent(dc, said).cx;
    }
    // smaller is declared before this selection and so outlives it. It stays empty when the text
    // fitted at once.
    cegui::SelectedObject selected(dc, smaller ? *smaller : *m_valueFont);
    cegui::TextAlign align(dc, platform::TA_BASELINE | platform::TA_CENTER);
    cegui::extTextOut(dc, said, platform::POINT{rect.left + width / 2, rect.bottom - m_unitsDescent});
}

}  // namespace Ui
