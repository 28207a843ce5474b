#pragma once
// A list of texts (file names, for one) in columns filled top to bottom,
// then left to right. The four arrows move a selection over it and Enter
// runs "OnOk"; the selection is "SelectedIndex", so a screen that binds it
// follows every move and can set it. Columns that do not fit scroll
// sideways, with a triangle at the left and right edge where more columns
// lie. An empty list shows nothing and takes no key.

#include <string>

#include "ui/ScriptCommand.h"
#include "ui/UiString.h"
#include "ui/elements/ScriptGuiElement.h"
#include "ui/elements/SelectionColors.h"

namespace Ui {

class ScriptListElement : public ScriptGuiElement {
public:
    static constexpr int LEFT_ICON = 123;   // a triangle pointing left
    static constexpr int RIGHT_ICON = 122;  // and right
    static constexpr int CELL_PADDING = 10;  // a column is this much wider than the widest text
    static constexpr int TEXT_INDENT = 5;

    ScriptListElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context);
    ~ScriptListElement() override;

    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    unsigned long claimedKeys() const override { return KEYS_ARROWS_ENTER; }
    void handleKey(int keyId) override;
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    int selection() const { return m_selection; }
    int firstColumn() const { return m_firstColumn; }
    int rowsPerColumn() const { return m_rowsPerColumn; }

private:
    int itemCount() const;
    int rowHeight(platform::HDC dc) const;
    // The width of the widest item in the element's font (kept until the
    // items or the font change).
    int widestItem(platform::HDC dc);
    void reread();
    void select(int index);

    ScriptContextOnChangedConnection m_changeConnection;
    ScriptContextOnChangedConnection m_itemsConnection;
    ScriptContextPropertyKey<platform::LOGFONTW> m_font;
    ScriptContextPropertyKey<double> m_rowHeight;
    ScriptContextArrayPropertyKey<UiString> m_items;
    ScriptContextPropertyKey<ScriptCommand> m_okCommand;
    ScriptContextPropertyKey<double> m_selectedIndex;
    SelectionColors m_selectionColors;
    int m_selection = 0;
    int m_firstColumn = 0;
    int m_rowsPerColumn = 0;
    int m_widest = -1;  // -1: to be measured
};

}  // namespace Ui
