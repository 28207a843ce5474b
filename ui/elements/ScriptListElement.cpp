/*
 * Lays out texts in columns, keeps one of them selected and scrolls sideways to keep that one in
 * view. Item, column and row are tied together by m_rowsPerColumn: item / rows is the column and
 * item % rows the row. Measuring and drawing set that count, and handleKey uses it so that the
 * arrows follow the columns on screen. A key press goes through select, which writes the property,
 * while outside changes come in through reread. m_selection may lie outside the items, so draw and
 * handleKey each clamp it before they calculate with it.
 */
#include "ui/elements/ScriptListElement.h"

#include <algorithm>
#include <cmath>

#include "cegui/ClipRect.h"
#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/Font.h"
#include "cegui/Icon.h"
#include "cegui/SelectedObject.h"
#include "core/Saturate.h"
#include "platform/Gdi.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptRef.h"
#include "ui/elements/CommandCaption.h"

namespace Ui {

namespace {
using platform::LONG;
using platform::POINT;
using platform::RECT;

constexpr int KEY_UP = 4, KEY_DOWN = 5, KEY_LEFT = 6, KEY_RIGHT = 7, KEY_ENTER = 8;

// Rounds up, so 12 items in rows of 5 need 3 columns. A zero divisor gives 0, which happens in
// preferredSize when the list is empty.
int ceilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }
}  // namespace

ScriptListElement::ScriptListElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
    : ScriptGuiElement(name, layout, context, false) {}

ScriptListElement::~ScriptListElement() = default;

void ScriptListElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_font = m_context.parseProperty<platform::LOGFONTW>(entry[L"Font"]);
    // NaN marks a height that was not given; rowHeight then takes the height of the font.
    m_rowHeight = m_context.parsePropertyOrDefault<double>(entry[L"RowHeight"], std::nan(""));
    const ScriptRef items = entry[L"Items"];
    m_items = items.isValid() ? m_context.parseArrayProperty<UiString>(items)
                              : ScriptContextArrayPropertyKey<UiString>(std::in_place_index<1>);
    m_okCommand = m_context.parseProperty<ScriptCommand>(entry[L"OnOk"]);
    m_selectedIndex = m_context.parsePropertyOrDefault<double>(entry[L"SelectedIndex"], 0.0);
    m_selectionColors.load(m_context, entry);
    m_changeConnection = m_context.registerOnChanged([this] { reread(); }, m_items, m_selectedIndex);
    // The width is dropped when the texts or the font change, and widestItem measures again at its
    // next call.
    m_itemsConnection = m_context.registerOnChanged([this] { m_widest = -1; }, m_items, m_font);
    reread();
}

int ScriptListElement::itemCount() const { return m_context.arrayProperty(m_items).size(); }

// Without a given height the result comes from the font selected in dc, so callers select the
// element's font first.
int ScriptListElement::rowHeight(platform::HDC dc) const {
    const double wanted = currentValue(m_rowHeight, std::nan(""));
    int height = 0;
    if (std::isnan(wanted)) {
        platform::TEXTMETRICW metrics{};
        platform::GetTextMetricsW(dc, &metrics);
        height = metrics.tmHeight;
    } else {
        // Rounds to the nearest pixel with halves going up: 17.5 becomes 18.
        height = core::saturatingCast<int>(std::floor(wanted + 0.5), 1);
    }
    // Rows of at least a pixel: the divisions below never divide by zero.
    return std::max(1, height);
}

// Measures with whatever font dc holds and caches the result, so the element's font must be
// selected before the call. An empty list caches 0, which counts as measured.
int ScriptListElement::widestItem(platform::HDC dc) {
    if (m_widest >= 0) return m_widest;
    int widest = 0;
    for (const UiString& item : m_context.arrayProperty(m_items)) {
        const std::wstring text = item.text();
        if (!text.empty()) widest = std::max<int>(widest, cegui::textExtent(dc, text).cx);
    }
    m_widest = widest;
    return widest;
}

void ScriptListElement::reread() {
    const double* index = m_selectedIndex.get();
    // Fractions are cut off, so 2.9 selects item 2, and a property without a value selects item 0.
    // The number is not limited to the items here.
    m_selection = index ? core::saturatingCast<int>(std::trunc(*index), 0) : 0;
    m_layout.invalidate(*this);
}

void ScriptListElement::select(int index) {
    m_selection = index;
    // Written back for the screen; the change comes back through reread.
    m_context.setProperty(m_selectedIndex, static_cast<double>(index));
    m_layout.invalidate(*this);
}

platform::SIZE ScriptListElement::preferredSize(platform::HDC dc, int availableWidth, int availableHeight) {
    const cegui::Font font(currentValue(m_font, scriptDefaultValue<platform::LOGFONTW>()));
    const cegui::SelectedObject selected(dc, font);
    const int n = itemCount();
    const int w = widestItem(dc);
    const int h = rowHeight(dc);
    const int icons = iconResourceSize(LEFT_ICON).cx + iconResourceSize(RIGHT_ICON).cx;
    // Ten items of height 20 in 100 pixels give 5 rows and 2 columns. A space lower than one row
    // still counts as one row, and a short list takes no more rows than it has items.
    m_rowsPerColumn = std::min(n, std::max(1, availableHeight / h));
    const int columns = ceilDiv(n, m_rowsPerColumn);
    return platform::SIZE{std::min(availableWidth, icons + columns * (w + CELL_PADDING)),
                          std::min(availableHeight, m_rowsPerColumn * h)};
}

void ScriptListElement::draw(platform::HDC dc, const RECT& rect) {
    const LONG width = platform::width(rect);
    const LONG height = platform::height(rect);
    if (width <= 0 || height <= 0) return;
    const cegui::Font font(currentValue(m_font, scriptDefaultValue<platform::LOGFONTW>()));
    const cegui::SelectedObject selected(dc, font);
    const platform::COLORREF fore = foreColor();
    const platform::COLORREF back = backColor();
    const cegui::TextColor textColour(dc, fore);
    const cegui::BkColor bkColour(dc, back);
    const cegui::TextAlign align(dc, platform::TA_LEFT | platform::TA_TOP);

    const int n = itemCount();
    const int c = widestItem(dc) + CELL_PADDING;
    const int h = rowHeight(dc);
    const platform::SIZE leftIcon = iconResourceSize(LEFT_ICON);
    const platform::SIZE rightIcon = iconResourceSize(RIGHT_ICON);
    const int r = std::max(1, static_cast<int>(height) / h);
    // Replaces the count from preferredSize, since the rectangle really given may hold a different
    // number of rows.
    m_rowsPerColumn = r;
    // Must come before the clamp to n - 1 below, whose upper bound would be less than its lower
    // one for an empty list.
    if (n == 0) return;
    const int columns = ceilDiv(n, r);
    const int between = static_cast<int>(width) - leftIcon.cx - rightIcon.cx;
    // c is at least CELL_PADDING, so the division is sound even when all texts are empty. One
    // column is shown even if the space between the triangles is too narrow for it.
    const int visible = std::max(1, between / c);

    // The view moves only as far as it must to show the selection, which a
    // screen may have set outside the items.
    const int selectedColumn = std::clamp(m_selection, 0, n - 1) / r;
    if (selectedColumn < m_firstColumn) m_firstColumn = selectedColumn;
    if (selectedColumn >= m_firstColumn + visible) m_firstColumn = selectedColumn - visible + 1;
    // Brings the view back when the list has become shorter or the rows taller in number.
    m_firstColumn = std::clamp(m_firstColumn, 0, std::max(0, columns - 1));

    const LONG iconTop = rect.top + height / 2 - leftIcon.cy / 2;
    // A list lower than the triangles shows the part of them that fits.
    const cegui::ClipRect inside(dc, rect);
    if (m_firstColumn != 0) {
        const cegui::Icon icon(LEFT_ICON);
        if (icon) cegui::drawIcon(dc, rect.left, iconTop, icon.handle(), fore);
    }
    if (m_firstColumn + visible < columns) {
        const cegui::Icon icon(RIGHT_ICON);
        if (icon) cegui::drawIcon(dc, rect.right - rightIcon.cx, iconTop, icon.handle(), fore);
    }

    // A column wider than the space between the triangles is cut to it, so its text does not run
    // into the right one.
    const LONG cellWidth = std::max(0, std::min(between, c));
    for (int j = 0; j < visible; ++j) {
        for (int i = 0; i < r; ++i) {
            const int item = (m_firstColumn + j) * r + i;
            // Items are visited in rising order, so the first one past the end finishes the
            // drawing.
            if (item >= n) return;
            const LONG left = rect.left + leftIcon.cx + j * c;
            const LONG top = rect.top + i * h;
            const RECT cell{left, top, left + cellWidth, top + h};
            // Compared with the unclamped selection: an index outside the items highlights
            // nothing, though the view still shows the nearest item.
            const bool chosen = item == m_selection;
            const cegui::TextColor cellText(dc, chosen ? m_selectionColors.text(back) : fore);
            const cegui::BkColor cellBack(dc, chosen ? m_selectionColors.back(fore) : back);
            // The opaque flag fills the whole cell with the background colour, so the highlight
            // spans the column and not just the text.
            cegui::extTextOut(dc, m_context.arrayProperty(m_items)[item].text(), POINT{left + TEXT_INDENT, top}, cell,
                              platform::ETO_OPAQUE | platform::ETO_CLIPPED);
        }
    }
}

void ScriptListElement::handleKey(int keyId) {
    const int n = itemCount();
    if (n == 0) return;
    const int last = n - 1;
    const int r = std::max(1, m_rowsPerColumn);
    // A selection a screen set outside the items moves from the nearest one.
    const int s = std::clamp(m_selection, 0, last);
    const int row = s % r;
    // The first item of the last, perhaps partly filled, column: with 12 items and 5 rows it is
    // (11 / 5) * 5 = 10.
    const int lastColumnStart = (last / r) * r;
    switch (keyId) {
    // Up and Down wrap within their column. With 12 items and 5 rows, Up from 5 goes to 9, and Up
    // from 10 goes to 11 because the last column is short.
    case KEY_UP: select(row == 0 ? std::min(last, s + r - 1) : s - 1); break;
    // Down from 9 returns to 5, and from 11, the last item, to 10.
    case KEY_DOWN: select(row == r - 1 || s == last ? (s / r) * r : s + 1); break;
    // Left and Right keep the row where they can and wrap at the ends. Left from 1 goes to 11,
    // while from 3 the target 13 does not exist and becomes 11.
    case KEY_LEFT: select(s < r ? std::min(last, s + lastColumnStart) : s - r); break;
    // Right from 7 would reach 12 and stops at 11; from 11 it wraps to 11 % 5 = 1.
    case KEY_RIGHT: select(s < lastColumnStart ? std::min(last, s + r) : s % r); break;
    case KEY_ENTER: {
        // The command may replace the view and this element with it.
        const ScriptCommand* ok = m_okCommand.get();
        // A local copy, because the stored command may go away with the element while it runs. No
        // member is touched after execute.
        const ScriptCommand command = ok ? *ok : ScriptCommand();
        command.execute();
        break;
    }
    default: break;
    }
}

}  // namespace Ui
