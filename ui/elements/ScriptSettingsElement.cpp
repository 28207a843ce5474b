/*
 * Turns a script entry into a tree of panes, pages, columns and rows, filters that tree by
 * visibility and moves a selection bar through what is left. Loading fills m_tree, subscribes to
 * its keys and runs the first rebuild; later visibility changes come back to rebuild. The filtered
 * model in m_panes points at rows owned by m_tree, so the tree must not grow or move once it is
 * built. Key handlers and drawing share m_selection and clamp its indexes as they read them.
 * Drawing also records where the values lie, which ok needs to place the next pop-up before it
 * runs the row's command.
 */
#include "ui/elements/ScriptSettingsElement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/FitFont.h"
#include "cegui/Font.h"
#include "cegui/Icon.h"
#include "cegui/SelectedObject.h"
#include "core/Saturate.h"
#include "platform/Debug.h"
#include "platform/Gdi.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptError.h"
#include "ui/ScriptRef.h"
#include "ui/UiServices.h"

namespace Ui {

namespace {

using platform::LONG;
using platform::POINT;
using platform::RECT;
using platform::SIZE;

constexpr int LABEL_INSET = 3;     // the label from the column's left edge
constexpr int VALUE_GAP = 6;       // the value after the widest label; box room
constexpr int LABELLED_ROOM = 12;  // column width kept free when fitting label and value
constexpr int VALUE_ROOM = 6;      // ... a value alone
constexpr int MAX_INDENT = 20;     // levels; deeper indents are drawn at this one
// Rebuilds in a row that the rows' OnSelected may cause by changing visibilities.
constexpr int MAX_REBUILD_PASSES = 8;

// Index 7 in a list of 3 gives 2. An empty list gives 0, which is still no valid index, so callers
// must rule out empty lists before they use the result.
std::uint32_t clampIndex(std::uint32_t index, std::size_t count) {
    return count == 0 ? 0 : std::min<std::uint32_t>(index, static_cast<std::uint32_t>(count - 1));
}

// A list of 100 passes, since its indexes 0 to 99 fit the two digits that encode gives them; 101
// throws. The check runs after the whole list has been read.
template <typename T>
void refuseTooMany(const std::vector<T>& items) {
    if (items.size() > ScriptSettingsElement::MAX_ITEMS)
        throw ScriptError("Settings: more than 100 panes, pages, columns or rows");
}

// A copy of a command property's value, to run after the element may be gone.
ScriptCommand commandOf(const ScriptContextPropertyKey<ScriptCommand>& key) { return currentValue(key); }

// Empty text measures zero in height as well as width, without a call to GDI.
SIZE extentOf(platform::HDC dc, const std::wstring& text) {
    return text.empty() ? SIZE{0, 0} : cegui::textExtent(dc, text);
}

}  // namespace

ScriptSettingsElement::ScriptSettingsElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
    : ScriptGuiElement(name, layout, context, false) {}

ScriptSettingsElement::~ScriptSettingsElement() = default;

// Pane 1, page 2, column 3, row 4 becomes 1020304. The pane takes the digits above the lowest six,
// and the sum is formed in double, so a large pane index does not wrap.
double ScriptSettingsElement::encode(const Selection& s) {
    return static_cast<double>(s.pane) * 1000000.0 + s.page * 10000.0 + s.column * 100.0 + s.row;
}

ScriptSettingsElement::Selection ScriptSettingsElement::decode(double value) {
    // Negative or not a number: the first row.
    const auto v = value > 0 ? core::saturatingCast<std::uint32_t>(value, 0) : 0u;
    // Undoes encode: 1020304 gives pane 1, then 20304 / 10000 = 2, 304 / 100 = 3 and 4. The
    // indexes may lie beyond the lists that exist; they are clamped where they are used.
    return Selection{v / 1000000, (v % 1000000) / 10000, (v % 10000) / 100, v % 100};
}

// ---- Reading the entry ---------------------------------------------------------

void ScriptSettingsElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_entry = entry;
    // The key is kept because ok writes the chosen row back through it. Its value is decoded once
    // below, and subscribe attaches nothing to it.
    m_selectedIndex = m_context.parsePropertyOrDefault<double>(entry[L"SelectedIndex"], 0.0);
    if (const ScriptRef disabled = entry[L"DisabledColor"]; disabled.isValid())
        m_disabledColor = m_context.parseProperty<unsigned long>(disabled);
    m_selectionColors.load(m_context, entry);
    m_font = m_context.parseProperty<platform::LOGFONTW>(entry[L"Font"]);
    m_rowHeight =
        m_context.parsePropertyOrDefault<double>(entry[L"RowHeight"], std::numeric_limits<double>::quiet_NaN());
    m_readOnly = currentValue(m_context.parsePropertyOrDefault<bool>(entry[L"IsReadOnly"], false), false);
    // Maps the script's own words to the same moves the keys make; userCommand looks them up. If
    // two members name the same word, the later one in this table wins.
    const std::pair<const wchar_t*, Action> names[] = {
        {L"LeftCommand", &ScriptSettingsElement::left}, {L"RightCommand", &ScriptSettingsElement::right},
        {L"UpCommand", &ScriptSettingsElement::up},     {L"DownCommand", &ScriptSettingsElement::down},
        {L"OkCommand", &ScriptSettingsElement::ok},
    };
    for (const auto& [member, action] : names) {
        const ScriptRef word = entry[member];
        if (!word.isValid()) continue;
        const std::wstring text = word.getString();
        if (!text.empty()) m_userCommands[text] = action;
    }
    // Must come before rebuild, which already runs the OnSelected command of the row selected
    // here.
    m_selection = decode(currentValue(m_selectedIndex, 0.0));

    // Each level may be left out: an entry with just "Settings" is read as one pane holding one
    // page holding one column, all from the same node.
    if (const ScriptRef panes = entry[L"Panes"]; panes.isValid())
        ScriptTypes::forEachArrayElement(panes, [this](const ScriptRef& pane) { m_tree.push_back(readPane(pane)); });
    else
        m_tree.push_back(readPane(entry));
    refuseTooMany(m_tree);
    // Both steps need the finished tree: subscribe walks it once, and rebuild stores pointers to
    // its rows, which a growing vector would leave dangling.
    subscribe();
    rebuild();
}

// An empty result counts as visible in filter and is skipped by subscribe, so a node that serves
// several levels has its visibility attached once, at the outermost.
std::optional<ScriptContextPropertyKey<bool>> ScriptSettingsElement::readVisibility(const ScriptRef& node, bool own) {
    // A level read from its parent's own node shares the parent's visibility.
    if (!own) return std::nullopt;
    return m_context.parsePropertyOrDefault<bool>(node[L"IsVisible"], true);
}

// Reads the pane and everything below it. The flag passed down tells the next level whether it has
// a node of its own or borrows this one. A margin that is not a number becomes 0.
ScriptSettingsElement::PaneNode ScriptSettingsElement::readPane(const ScriptRef& node) {
    PaneNode pane;
    pane.isVisible = readVisibility(node, true);
    // Plain numbers, not expressions.
    pane.leftMargin = core::saturatingCast<int>(node[L"LeftMargin"].tryGetNumber().value_or(0), 0);
    pane.rightMargin = core::saturatingCast<int>(node[L"RightMargin"].tryGetNumber().value_or(0), 0);
    if (const ScriptRef pages = node[L"Pages"]; pages.isValid())
        ScriptTypes::forEachArrayElement(pages, [&](const ScriptRef& page) { pane.pages.push_back(readPage(page, true)); });
    else
        pane.pages.push_back(readPage(node, false));
    refuseTooMany(pane.pages);
    return pane;
}

ScriptSettingsElement::PageNode ScriptSettingsElement::readPage(const ScriptRef& node, bool own) {
    PageNode page;
    page.isVisible = readVisibility(node, own);
    if (const ScriptRef columns = node[L"Columns"]; columns.isValid())
        ScriptTypes::forEachArrayElement(columns,
                                         [&](const ScriptRef& column) { page.columns.push_back(readColumn(column, true)); });
    else
        page.columns.push_back(readColumn(node, false));
    refuseTooMany(page.columns);
    return page;
}

// A column may end up without rows here; filter leaves such a column out of the model.
ScriptSettingsElement::ColumnNode ScriptSettingsElement::readColumn(const ScriptRef& node, bool own) {
    ColumnNode column;
    column.isVisible = readVisibility(node, own);
    ScriptTypes::forEachArrayElement(node[L"Settings"],
                                     [&](const ScriptRef& row) { column.rows.push_back(readRow(row)); });
    refuseTooMany(column.rows);
    return column;
}

// Stores keys rather than values, so drawing and moving see the current state of the row without
// reading the entry again.
ScriptSettingsElement::RowNode ScriptSettingsElement::readRow(const ScriptRef& node) {
    RowNode row;
    row.isVisible = readVisibility(node, true);
    Row& r = row.row;
    r.name = m_context.parsePropertyOrDefault<UiString>(node[L"Name"], UiString());
    r.value = m_context.parsePropertyOrDefault<UiString>(node[L"Value"], UiString());
    r.indent = m_context.parsePropertyOrDefault<double>(node[L"Indent"], 0.0);
    r.isEnabled = m_context.parsePropertyOrDefault<bool>(node[L"IsEnabled"], true);
    r.isSelectable = m_context.parsePropertyOrDefault<bool>(node[L"IsSelectable"], true);
    r.command = m_context.parseProperty<ScriptCommand>(node[L"Command"]);
    r.onSelected = m_context.parseProperty<ScriptCommand>(node[L"OnSelected"]);
    return row;
}

void ScriptSettingsElement::subscribe() {
    // One subscription for every visibility and one for every row's looks,
    // made once: a rebuild reads the same keys again.
    m_rebuildConnection = m_context.registerOnChanged([this] { rebuild(); });
    m_redrawConnection = m_context.registerOnChanged([this] { invalidateSelf(); });
    const auto visibility = [this](const std::optional<ScriptContextPropertyKey<bool>>& key) {
        if (key) m_context.attachOnChanged(m_rebuildConnection, *key);
    };
    for (PaneNode& pane : m_tree) {
        visibility(pane.isVisible);
        for (PageNode& page : pane.pages) {
            visibility(page.isVisible);
            for (ColumnNode& column : page.columns) {
                visibility(column.isVisible);
                for (RowNode& node : column.rows) {
                    visibility(node.isVisible);
                    // These changes repaint without a new layout, because the reserved height
                    // depends on the number of rows and not on their text. The row's commands are
                    // not attached: they are read at the moment they run.
                    for (const auto* key : {&node.row.name, &node.row.value})
                        m_context.attachOnChanged(m_redrawConnection, *key);
                    m_context.attachOnChanged(m_redrawConnection, node.row.indent);
                    m_context.attachOnChanged(m_redrawConnection, node.row.isEnabled);
                    m_context.attachOnChanged(m_redrawConnection, node.row.isSelectable);
                }
            }
        }
    }
}

// ---- The model -------------------------------------------------------------------

void ScriptSettingsElement::filter() {
    // A level without a key of its own is visible here, as its parent's key has already been
    // tested.
    const auto visible = [](const std::optional<ScriptContextPropertyKey<bool>>& key) {
        return !key || currentValue(*key, true);
    };
    // Lists left empty are dropped from the inside out, so a pane in the model has a page, a page
    // a column and a column a row. The current... functions index without checks and rely on this.
    m_panes.clear();
    for (PaneNode& paneNode : m_tree) {
        if (!visible(paneNode.isVisible)) continue;
        Pane pane;
        pane.leftMargin = paneNode.leftMargin;
        pane.rightMargin = paneNode.rightMargin;
        for (PageNode& pageNode : paneNode.pages) {
            if (!visible(pageNode.isVisible)) continue;
            Page page;
            for (ColumnNode& columnNode : pageNode.columns) {
                if (!visible(columnNode.isVisible)) continue;
                Column column;
                for (RowNode& rowNode : columnNode.rows)
                    if (visible(rowNode.isVisible)) column.rows.push_back(&rowNode.row);
                if (!column.rows.empty()) page.columns.push_back(std::move(column));
            }
            if (!page.columns.empty()) pane.pages.push_back(std::move(page));
        }
        if (!pane.pages.empty()) m_panes.push_back(std::move(pane));
    }
    m_pageCount = 0;
    // The page index is shared by all panes, so the count is that of the pane with the most pages.
    // With panes of 1 and 3 pages it is 3, and the first pane goes on showing its single page
    // while the other turns.
    for (const Pane& pane : m_panes) m_pageCount = std::max<std::uint32_t>(m_pageCount, pane.pages.size());
}

// Filters the tree, asks for a new layout if the height changes, and runs the selected row's
// OnSelected. That command can change a visibility and so call this method again, or can destroy
// the element, and the loop below handles both.
void ScriptSettingsElement::rebuild() {
    // A nested call just leaves a note for the running loop; filtering here would replace m_panes
    // while the outer call is still at work.
    if (m_rebuilding) {
        m_rebuildAgain = true;
        return;
    }
    m_rebuilding = true;
    // Held on the stack, so it can still be asked after the element is gone.
    const std::weak_ptr<int> alive = m_alive;
    for (int pass = 0;; ++pass) {
        // Cleared before filtering, so that a request raised during this pass leads to another
        // one.
        m_rebuildAgain = false;
        filter();
        const int reserved = reservedRows();
        // The layout is disturbed when the number of reserved rows changes, not when one row
        // replaces another.
        if (reserved != m_reservedRows) {
            m_reservedRows = reserved;
            m_layout.requestRelayout();
        }
        invalidateSelf();
        try {
            runOnSelected();
        } catch (...) {
            // Without this reset a command that throws would leave the flag set, and every later
            // rebuild would return at once. The flag is a member, so it may be touched only while
            // the element lives.
            if (!alive.expired()) m_rebuilding = false;
            throw;
        }
        // Nothing below may run on a destroyed element, not even the reset of the flag.
        if (alive.expired()) return;
        if (!m_rebuildAgain) break;
        // The passes count from 0, so the eighth is the last. The model then stays as the last
        // filter left it, until another visibility change starts a new rebuild.
        if (pass + 1 == MAX_REBUILD_PASSES) {
            platform::debugPrint(L"Settings '%s': the rows keep changing their visibility\r\n", m_name);
            break;
        }
    }
    m_rebuilding = false;
}

std::uint32_t ScriptSettingsElement::clampedPane() const { return clampIndex(m_selection.pane, m_panes.size()); }

// Needs at least one pane: with none, the clamped index 0 would lie outside the vector. Callers
// test m_panes first.
const ScriptSettingsElement::Pane& ScriptSettingsElement::currentPane() const { return m_panes[clampedPane()]; }

const ScriptSettingsElement::Page& ScriptSettingsElement::currentPage(const Pane& pane) const {
    return pane.pages[clampIndex(m_selection.page, pane.pages.size())];
}

const ScriptSettingsElement::Column& ScriptSettingsElement::currentColumn(const Page& page) const {
    return page.columns[clampIndex(m_selection.column, page.columns.size())];
}

// Testing the panes is enough, since filter keeps no pane without a page, column and row. The
// pointer leads into m_tree and so stays valid across a rebuild, though the row may by then be
// hidden.
const ScriptSettingsElement::Row* ScriptSettingsElement::currentRow() const {
    if (m_panes.empty()) return nullptr;
    const Column& column = currentColumn(currentPage(currentPane()));
    return column.rows[clampIndex(m_selection.row, column.rows.size())];
}

// Levels are held between 0 and 20, so at most 60 spaces are added. A row with an indent but no
// name gets a label of spaces, which is not empty, and draw treats it as a labelled row.
std::wstring ScriptSettingsElement::rowLabel(const Row& row) const {
    const int levels = std::clamp(core::saturatingCast<int>(currentValue(row.indent, 0.0), 0), 0, MAX_INDENT);
    return std::wstring(static_cast<std::size_t>(levels) * 3, L' ') + currentValue(row.name).text();
}

// Counts pages that are not shown too, so turning a page does not change the element's height. One
// pane with columns of 3 and 5 rows and another with 2 rows reserve 5 + 2 = 7.
int ScriptSettingsElement::reservedRows() const {
    int rows = 0;
    for (const Pane& pane : m_panes) {
        std::size_t tallest = 0;
        for (const Page& page : pane.pages)
            for (const Column& column : page.columns) tallest = std::max(tallest, column.rows.size());
        rows += static_cast<int>(tallest);
    }
    return rows;
}

// ---- Keys and moves ----------------------------------------------------------------

unsigned long ScriptSettingsElement::claimedKeys() const {
    // A read-only table with one page has nothing to move, so it leaves the keys to others. With
    // more pages it still needs them for turning.
    return m_readOnly && m_pageCount < 2 ? 0 : KEYS_ARROWS_ENTER;
}

void ScriptSettingsElement::handleKey(int keyId) {
    switch (keyId) {
    case 4: up(); break;
    case 5: down(); break;
    case 6: left(); break;
    case 7: right(); break;
    case 8: ok(); break;
    default: break;
    }
}

void ScriptSettingsElement::userCommand(const std::wstring& word) {
    const auto found = m_userCommands.find(word);
    if (found != m_userCommands.end()) (this->*(found->second))();
}

// Callers do this last, or check m_alive afterwards, because the command may destroy the element.
void ScriptSettingsElement::runOnSelected() {
    const Row* row = currentRow();
    if (!row) return;
    // A copy: the command may rebuild the model or close the view.
    commandOf(row->onSelected).execute();
}

void ScriptSettingsElement::up() { moveVertically(false); }

void ScriptSettingsElement::down() { moveVertically(true); }

// Steps row by row, wrapping from pane to pane, until it meets a selectable row. Whether a row is
// enabled plays no part, so the bar can rest on a disabled one.
void ScriptSettingsElement::moveVertically(bool downward) {
    if (m_panes.empty()) return;
    // Kept unclamped, so that a search without result puts back exactly the stored indexes.
    const Selection start = m_selection;
    const auto paneCount = static_cast<std::uint32_t>(m_panes.size());
    // Evaluated afresh at each use, since the number of rows changes as soon as the pane does.
    const auto rowsHere = [this] { return currentColumn(currentPage(currentPane())).rows.size(); };
    m_selection.pane = clampedPane();
    // One full cycle through the rows at most: with none selectable the bar stays.
    std::size_t cycle = 0;
    // Counts the rows of the column shown in each pane. The last step of a full cycle returns to
    // the starting row, so a single selectable row finds itself again.
    for (const Pane& pane : m_panes) cycle += currentColumn(currentPage(pane)).rows.size();
    bool found = false;
    for (std::size_t step = 0; step < cycle && !found; ++step) {
        if (downward) {
            // A stored row beyond the end counts as the last one: row 9 of 4 goes on to the next
            // pane, as row 3 would.
            if (m_selection.row + 1 < rowsHere()) {
                ++m_selection.row;
            } else {
                m_selection.pane = (m_selection.pane + 1) % paneCount;
                m_selection.row = 0;
            }
        } else {
            // Going up needs the clamped row: from a stored 9 in a column of 4 the bar is seen at
            // 3 and has to move to 2, not to 8.
            m_selection.row = clampIndex(m_selection.row, rowsHere());
            if (m_selection.row > 0) {
                --m_selection.row;
            } else {
                // Adding paneCount - 1 steps back without an unsigned value going below zero: from
                // pane 0 of 3 it gives 2.
                m_selection.pane = (m_selection.pane + paneCount - 1) % paneCount;
                // The pane must be set first, because this asks for the row count of the new pane.
                m_selection.row = static_cast<std::uint32_t>(rowsHere() - 1);
            }
        }
        found = currentValue(currentRow()->isSelectable, true);
    }
    // The bar stays put, yet OnSelected below runs again for the row it is on.
    if (!found) m_selection = start;
    invalidateSelf();
    runOnSelected();
}

// A read-only table turns pages and runs no OnSelected. Otherwise the bar goes one column left,
// then to the last column of the previous page. With one page it wraps to the last column; on the
// first of several pages it stays.
void ScriptSettingsElement::left() {
    if (m_panes.empty()) return;
    if (m_readOnly) {
        if (m_selection.page > 0) {
            m_selection.page = std::min(m_selection.page, m_pageCount - 1) - 1;
            invalidateSelf();
        }
        return;
    }
    const std::size_t columns = currentPage(currentPane()).columns.size();
    m_selection.column = clampIndex(m_selection.column, columns);
    if (m_selection.column > 0) {
        --m_selection.column;
    } else if (m_pageCount > 1) {
        if (m_selection.page > 0) {
            // The page is clamped before the step: a stored 9 with 3 pages gives 2 - 1 = 1. There
            // is more than one page here, so the subtraction starts from at least 1.
            m_selection.page = std::min(m_selection.page, m_pageCount - 1) - 1;
            // Read after the page has changed, as the new page can have a different number of
            // columns.
            m_selection.column = static_cast<std::uint32_t>(currentPage(currentPane()).columns.size() - 1);
        }
    } else {
        m_selection.column = static_cast<std::uint32_t>(columns - 1);
    }
    invalidateSelf();
    runOnSelected();
}

// The counterpart of left: past the last column it enters the next page at column 0, wraps when
// there is one page, and stays on the last of several.
void ScriptSettingsElement::right() {
    if (m_panes.empty()) return;
    // Written as a sum so that a stored page beyond the end also counts as the last.
    const bool lastPage = m_selection.page + 1 >= m_pageCount;
    if (m_readOnly) {
        if (!lastPage) {
            ++m_selection.page;
            invalidateSelf();
        }
        return;
    }
    const std::size_t columns = currentPage(currentPane()).columns.size();
    if (m_selection.column + 1 < columns) {
        ++m_selection.column;
    } else if (m_pageCount >= 2) {
        if (!lastPage) {
            ++m_selection.page;
            m_selection.column = 0;
        }
    } else {
        m_selection.column = 0;
    }
    invalidateSelf();
    runOnSelected();
}

void ScriptSettingsElement::ok() {
    if (m_panes.empty()) return;
    {
        // The screen hears of the row chosen before the row's command runs.
        const ScriptContextFreezer freezer(m_context);
        m_context.setProperty(m_selectedIndex, encode(m_selection));
    }
    // Looked up after the write above, since handlers set off by it may have changed which rows
    // are visible. A disabled row has still been written to SelectedIndex, but gets no pop-up
    // position and runs no command.
    const Row* row = currentRow();
    if (!row || !currentValue(row->isEnabled, true)) return;
    // The next pop-up opens over the value, its top-left at the value's.
    const POINT at = m_layout.clientToScreen(*this, POINT{row->valueX, row->valueY});
    m_context.services().setMenuLocation(MenuLocation{at.x, at.y, MENU_LEFT_AT_X | MENU_TOP_AT_Y});
    // Last: the command may close the view and this element with it.
    commandOf(row->command).execute();
}

// ---- Measuring and drawing ---------------------------------------------------------

int ScriptSettingsElement::rowHeight(platform::HDC dc) const {
    // Not a number stands for "no height given", and the font's height is used then. A given
    // height is rounded half up, 22.5 to 23, and a negative one becomes 0.
    const double height = currentValue(m_rowHeight, std::numeric_limits<double>::quiet_NaN());
    if (!std::isnan(height)) return std::max(0, core::saturatingCast<int>(std::floor(height + 0.5), 0));
    const cegui::Font font(currentValue(m_font, scriptDefaultValue<platform::LOGFONTW>()));
    // Declared after the font so that it is destroyed before it: GDI must not delete a font that
    // is still selected into a device context.
    const cegui::SelectedObject selected(dc, font);
    platform::TEXTMETRICW metrics{};
    platform::GetTextMetricsW(dc, &metrics);
    return metrics.tmHeight;
}

SIZE ScriptSettingsElement::preferredSize(platform::HDC dc, int availableWidth, int) {
    // Takes all the width offered; 7 reserved rows of 20 pixels ask for a height of 140.
    return SIZE{availableWidth, rowHeight(dc) * reservedRows()};
}

// Lays the panes out from top to bottom, each with its columns side by side at equal widths. It
// also writes valueX and valueY into the rows, so ok depends on a draw having taken place.
void ScriptSettingsElement::draw(platform::HDC dc, const RECT& rect) {
    const platform::COLORREF fore = foreColor();
    const platform::COLORREF back = backColor();
    const bool hasDisabled = m_disabledColor.has_value();
    const platform::COLORREF disabled = hasDisabled ? currentValue(*m_disabledColor, 0ul) : fore;
    const platform::COLORREF selectedBack = m_selectionColors.back(fore);
    const platform::COLORREF selectedFore = m_selectionColors.text(back);
    const platform::LOGFONTW logFont = currentValue(m_font, scriptDefaultValue<platform::LOGFONTW>());
    const int h = rowHeight(dc);
    const cegui::Font font(logFont);
    cegui::SelectedObject fontSelection(dc, font);
    const cegui::BkMode mode(dc, platform::TRANSPARENT);
    const cegui::TextColor textColour(dc, fore);
    // An opaque text call fills its rectangle with this colour, which makes the selection box.
    // Other text is drawn in transparent mode and leaves the background alone.
    const cegui::BkColor boxColour(dc, selectedBack);
    const cegui::TextAlign align(dc, platform::TA_LEFT | platform::TA_TOP);
    const cegui::Icon leftIcon(LEFT_PAGES_ICON);
    const cegui::Icon rightIcon(RIGHT_PAGES_ICON);
    const SIZE leftSize = leftIcon ? cegui::iconSize(leftIcon.handle()) : SIZE{0, 0};
    const SIZE rightSize = rightIcon ? cegui::iconSize(rightIcon.handle()) : SIZE{0, 0};
    const Row* selected = m_readOnly ? nullptr : currentRow();

    LONG paneTop = rect.top;
    for (const Pane& pane : m_panes) {
        const LONG paneLeft = rect.left + pane.leftMargin;
        const LONG paneRight = rect.right - pane.rightMargin;
        const std::uint32_t pageIndex = clampIndex(m_selection.page, pane.pages.size());
        const Page& page = pane.pages[pageIndex];
        const bool first = pageIndex == 0;
        const bool last = pageIndex + 1 == pane.pages.size();
        // Room for an icon is taken just on the side where this pane has another page; a missing
        // icon has size 0 and takes none.
        const LONG x0 = paneLeft + (first ? 0 : leftSize.cx);
        const LONG x1 = paneRight - (last ? 0 : rightSize.cx);
        // Whole pixels: 200 across 3 columns gives 66 each and leaves 2 unused at the right.
        // Margins wider than the element give 0 instead of a negative width, and a page in the
        // model has at least one column to divide by.
        const LONG c = std::max<LONG>(0, (x1 - x0) / static_cast<LONG>(page.columns.size()));
        LONG paneBottom = paneTop;
        LONG x = x0;
        for (const Column& column : page.columns) {
            // The widest label, the widest value beside a label, the widest value alone.
            std::wstring widestLabel, widestValue, widestAlone;
            LONG labelWidth = 0, valueWidth = 0, aloneWidth = 0;
            std::vector<std::wstring> labels, values;
            for (const Row* row : column.rows) {
                labels.push_back(rowLabel(*row));
                values.push_back(currentValue(row->value).text());
                const LONG value = extentOf(dc, values.back()).cx;
                // Rows without a label are centred by themselves, so their values must not widen
                // the label and value pair measured below.
                if (labels.back().empty()) {
                    if (value > aloneWidth) aloneWidth = value, widestAlone = values.back();
                    continue;
                }
                if (const LONG label = extentOf(dc, labels.back()).cx; label > labelWidth)
                    labelWidth = label, widestLabel = labels.back();
                if (value > valueWidth) valueWidth = value, widestValue = values.back();
            }
            // Only this column's font shrinks, until its widest row fits.
            platform::LOGFONTW columnLogFont = logFont;
            // Picks the wider need. A lone value of 90 against a label of 50 and a value of 30
            // compares 90 with 86, so the lone value decides. The widest label and widest value
            // may come from different rows, as they share two common columns.
            const int fitted = aloneWidth >= labelWidth + valueWidth + VALUE_GAP
                                   ? cegui::fitFontHeight(dc, logFont, widestAlone, c - VALUE_ROOM)
                                   : cegui::fitFontHeight(dc, logFont, widestLabel + widestValue, c - LABELLED_ROOM);
            std::optional<cegui::Font> smaller;
            std::optional<cegui::SelectedObject> smallerSelection;
            // Compared by size without sign, because a negative lfHeight is a valid way to give a
            // font height. A fitted height that is not smaller keeps the original font.
            if (std::abs(fitted) < std::abs(logFont.lfHeight)) {
                columnLogFont.lfHeight = fitted;
                smaller.emplace(columnLogFont);
                smallerSelection.emplace(dc, *smaller);
            }
            // Measured again, since the smaller font may now be selected and labelWidth belongs to
            // the original one.
            const SIZE label = extentOf(dc, widestLabel);
            // A column of values alone centres the values' own height.
            const LONG textHeight = widestLabel.empty() ? cegui::textExtent(dc, L"X").cy : label.cy;
            // A row of 20 with text of 15 starts the text 2 pixels down. Text taller than the row
            // gives a negative offset and reaches over both edges.
            const LONG y0 = static_cast<LONG>(std::floor((h - textHeight) * 0.5));
            // Based on the widest label, so the values line up: x = 100 and a label of 40 put them
            // at 149.
            const LONG valueX = x + LABEL_INSET + label.cx + VALUE_GAP;

            LONG y = paneTop;
            for (std::size_t i = 0; i < column.rows.size(); ++i, y += h) {
                Row& row = *column.rows[i];
                const bool enabled = currentValue(row.isEnabled, true);
                // Comparing addresses works because the model and currentRow both point at the
                // same rows in m_tree.
                const bool isSelected = &row == selected;
                // The label of the selected row is drawn on its box; its value
                // beside the box keeps the row's own colour.
                const platform::COLORREF own = !enabled && hasDisabled ? disabled : fore;
                const platform::COLORREF colour = isSelected && (enabled || !hasDisabled) ? selectedFore : own;
                const cegui::TextColor rowColour(dc, colour);
                if (!labels[i].empty()) {
                    const POINT at{x + LABEL_INSET, y + y0};
                    if (isSelected) {
                        // The box spans the column's widest label plus 3 pixels on each side, so
                        // it keeps its width as the bar moves from row to row.
                        cegui::extTextOut(dc, labels[i], at, RECT{x, y, x + label.cx + VALUE_GAP, y + h},
                                          platform::ETO_OPAQUE);
                    } else {
                        cegui::extTextOut(dc, labels[i], at);
                    }
                    if (!values[i].empty()) {
                        const cegui::TextColor valueColour(dc, own);
                        cegui::extTextOut(dc, values[i], POINT{valueX, y + y0});
                    }
                    // Stored relative to the element, as ok converts from there to the screen, and
                    // stored even when the value is empty.
                    row.valueX = valueX - rect.left;
                    row.valueY = y - rect.top;
                } else {
                    const cegui::TextAlign centred(dc, platform::TA_CENTER | platform::TA_TOP);
                    const LONG centre = x + c / 2;
                    const LONG w = extentOf(dc, values[i]).cx;
                    // For centred text the given x is its middle: a value 40 wide gets a box of 46
                    // that begins 23 pixels to the left of it. A selected empty value still shows
                    // a box 6 wide.
                    const LONG boxLeft = centre - (w + VALUE_GAP) / 2;
                    if (isSelected)
                        cegui::extTextOut(dc, values[i], POINT{centre, y + y0},
                                          RECT{boxLeft, y, boxLeft + w + VALUE_GAP, y + h}, platform::ETO_OPAQUE);
                    else if (!values[i].empty())
                        cegui::extTextOut(dc, values[i], POINT{centre, y + y0});
                    // A pop-up of a value alone opens over the value too.
                    row.valueX = boxLeft - rect.left;
                    row.valueY = y - rect.top;
                }
            }
            paneBottom = std::max<LONG>(paneBottom, paneTop + static_cast<LONG>(column.rows.size()) * h);
            x += c;
        }
        // The icons sit halfway down the rows now shown, not the rows reserved.
        const LONG middle = paneTop + (paneBottom - paneTop) / 2;
        if (!first && leftIcon) cegui::drawIcon(dc, paneLeft, middle - leftSize.cy / 2, leftIcon.handle(), fore);
        if (!last && rightIcon)
            cegui::drawIcon(dc, paneRight - rightSize.cx, middle - rightSize.cy / 2, rightIcon.handle(), fore);
        // The next pane follows the page now shown, so it moves up when that page is shorter than
        // the tallest one; the space left over stays at the bottom.
        paneTop = paneBottom;
    }
}

}  // namespace Ui
