#pragma once
// The table of named values of the settings and set-up screens: rows of a
// name and a value in columns, columns on pages, pages in panes stacked top
// to bottom. The arrow keys move a selection bar (Up and Down through every
// row of every pane, Left and Right across columns and pages), Enter writes
// the selection into "SelectedIndex" and runs the row's command with the
// next pop-up placed over the row's value. Each move runs the row's
// "OnSelected".
//
// The entry is read once, at load; a change of any "IsVisible" filters the
// rows again (the "rebuild"), so that hidden panes, pages, columns and rows
// are not in the model at all, and a change of a row's name, value or flags
// repaints. The selection keeps its indexes across a rebuild and is clamped
// when read.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ScriptCommand.h"
#include "ui/elements/ScriptGuiElement.h"
#include "ui/elements/SelectionColors.h"

namespace Ui {

class ScriptSettingsElement : public ScriptGuiElement {
public:
    // Icons that mark pages to the left and to the right (6 x 26 each).
    static constexpr int LEFT_PAGES_ICON = 123;
    static constexpr int RIGHT_PAGES_ICON = 122;
    // Each of page, column and row has two decimal digits in the encoding.
    static constexpr std::uint32_t MAX_ITEMS = 100;

    struct Row {
        ScriptContextPropertyKey<UiString> name;
        ScriptContextPropertyKey<UiString> value;
        ScriptContextPropertyKey<double> indent;
        ScriptContextPropertyKey<bool> isEnabled;
        ScriptContextPropertyKey<bool> isSelectable;
        ScriptContextPropertyKey<ScriptCommand> command;
        ScriptContextPropertyKey<ScriptCommand> onSelected;
        // Where the row's value was last drawn, in element coordinates.
        int valueX = 0;
        int valueY = 0;
    };
    struct Column {
        std::vector<Row*> rows;
    };
    struct Page {
        std::vector<Column> columns;
    };
    struct Pane {
        std::vector<Page> pages;
        int leftMargin = 0;
        int rightMargin = 0;
    };
    struct Selection {
        std::uint32_t pane = 0, page = 0, column = 0, row = 0;
        friend bool operator==(const Selection&, const Selection&) = default;
    };

    ScriptSettingsElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context);
    ~ScriptSettingsElement() override;

    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    unsigned long claimedKeys() const override;
    void handleKey(int keyId) override;
    void userCommand(const std::wstring& word) override;
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    // The stored indexes (not clamped) and their encoding for "SelectedIndex".
    const Selection& selection() const { return m_selection; }
    static double encode(const Selection& selection);
    static Selection decode(double value);
    const std::vector<Pane>& panes() const { return m_panes; }
    std::uint32_t pageCount() const { return m_pageCount; }
    // The selected row after clamping; null without panes.
    const Row* currentRow() const;
    // Three spaces per level of indent, then the name.
    std::wstring rowLabel(const Row& row) const;

private:
    using Action = void (ScriptSettingsElement::*)();

    // The entry as read at load; rebuilds filter it by visibility.
    struct RowNode {
        std::optional<ScriptContextPropertyKey<bool>> isVisible;
        Row row;
    };
    struct ColumnNode {
        std::optional<ScriptContextPropertyKey<bool>> isVisible;
        std::vector<RowNode> rows;
    };
    struct PageNode {
        std::optional<ScriptContextPropertyKey<bool>> isVisible;
        std::vector<ColumnNode> columns;
    };
    struct PaneNode {
        std::optional<ScriptContextPropertyKey<bool>> isVisible;
        int leftMargin = 0;
        int rightMargin = 0;
        std::vector<PageNode> pages;
    };

    PaneNode readPane(const ScriptRef& node);
    PageNode readPage(const ScriptRef& node, bool own);
    ColumnNode readColumn(const ScriptRef& node, bool own);
    RowNode readRow(const ScriptRef& node);
    std::optional<ScriptContextPropertyKey<bool>> readVisibility(const ScriptRef& node, bool own);
    void subscribe();

    void rebuild();
    void filter();
    void runOnSelected();
    void up();
    void down();
    void moveVertically(bool downward);
    void left();
    void right();
    void ok();

    const Pane& currentPane() const;
    const Page& currentPage(const Pane& pane) const;
    const Column& currentColumn(const Page& page) const;
    std::uint32_t clampedPane() const;
    // The number of rows the tallest column of each pane needs, over all its pages.
    int reservedRows() const;
    int rowHeight(platform::HDC dc) const;

    ScriptRef m_entry;
    ScriptContextOnChangedConnection m_redrawConnection;
    ScriptContextOnChangedConnection m_rebuildConnection;
    std::optional<ScriptContextPropertyKey<unsigned long>> m_disabledColor;
    SelectionColors m_selectionColors;
    ScriptContextPropertyKey<platform::LOGFONTW> m_font;
    ScriptContextPropertyKey<double> m_rowHeight;
    ScriptContextPropertyKey<double> m_selectedIndex;
    bool m_readOnly = false;
    std::map<std::wstring, Action> m_userCommands;
    std::vector<PaneNode> m_tree;
    std::vector<Pane> m_panes;
    Selection m_selection;
    std::uint32_t m_pageCount = 0;
    int m_reservedRows = 0;
    // A rebuild asked for while one runs (its OnSelected changed a
    // visibility) runs again after it, a bounded number of times.
    bool m_rebuilding = false;
    bool m_rebuildAgain = false;
    // Expires with the element: a command run by it may close its view.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace Ui
