#pragma once
// The framed pop-up list of commands: one 21-pixel row per entry and a bar
// over the selected one. Down and Up move the bar (wrapping at both ends)
// and write the selection into "SelectedIndex"; Enter runs the entry and
// then "OnOk"; Right opens a sub-menu beside the selected row. A list
// taller than its space scrolls with the selected row in the middle and
// fades out at a hidden end. The whole menu is rendered, black on white,
// into a picture of its own whenever the entries or the selection change;
// a paint only copies the visible part of it in ForeColor. The bar is the
// selected row inverted, or with "SelectedBackColor"/"SelectedForeColor"
// a block of its own colour with the caption in the other, laid on at paint.

#include <map>
#include <string>

#include "cegui/MemoryDc.h"
#include "ui/ScriptCommand.h"
#include "ui/elements/ScriptGuiElement.h"
#include "ui/elements/SelectionColors.h"

namespace Ui {

class ScriptMenuElement : public ScriptGuiElement {
public:
    static constexpr int ROW_HEIGHT = 21;
    static constexpr int SUB_MENU_ICON = 128;
    static constexpr int TOP_FADE_PATTERN = 115;
    static constexpr int BOTTOM_FADE_PATTERN = 116;

    ScriptMenuElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context);
    ~ScriptMenuElement() override;

    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    unsigned long claimedKeys() const override { return KEYS_MENU; }
    void handleKey(int keyId) override;
    void userCommand(const std::wstring& word) override;
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    int selection() const { return m_selection; }
    platform::SIZE contentSize() const { return platform::SIZE{m_contentWidth, m_contentHeight}; }
    // Where the picture's window starts for a visible height.
    int scrollOffset(int visibleHeight) const;

private:
    using Action = void (ScriptMenuElement::*)();

    int entryCount() const;
    void selectedIndexChanged();
    void moveTo(int selection);
    void next();
    void previous();
    void cancel();
    void ok();
    void openSubMenu();
    void endUpdate();
    void rebuild();
    // The selected row over the copied picture, in its own colours.
    void drawColouredBar(platform::HDC dc, const platform::RECT& rect, platform::HDC window, int offset) const;

    ScriptContextOnChangedConnection m_changeConnection;
    ScriptContextPropertyKey<platform::LOGFONTW> m_font;
    ScriptContextArrayPropertyKey<ScriptCommand> m_commands;
    ScriptContextPropertyKey<ScriptCommand> m_okCommand;
    ScriptContextPropertyKey<ScriptCommand> m_subMenuCommand;
    ScriptContextPropertyKey<double> m_selectedIndex;
    ScriptContextPropertyKey<bool> m_isSubMenu;
    ScriptContextPropertyKey<UiString> m_fit;
    SelectionColors m_selectionColors;
    std::map<std::wstring, Action> m_userCommands;
    cegui::MemoryDc m_picture;
    int m_selection = 0;
    int m_rememberedSelection = 0;
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    platform::RECT m_lastRect{};
    unsigned m_updateDepth = 0;
};

}  // namespace Ui
