#pragma once
// The soft-key bar: up to four captions, one above each soft key, drawn in
// ForeColor over whatever lies under the bar. A command list longer than
// four is paged: the first page shows three commands and a next-page arrow
// on soft key 4, every later page a previous-page arrow on soft key 1 and
// two (the last page three) further commands. While the keypad is frozen
// the bar says "Keypad locked" instead. A soft key first tells the UI where
// a menu it opens belongs (just above that key), then runs the command.

#include <array>

#include "ui/ScriptCommand.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

class ScriptMenubarElement : public ScriptGuiElement {
public:
    static constexpr int SOFT_KEYS = 4;
    static constexpr int PREVIOUS_PAGE_ICON = 106;
    static constexpr int NEXT_PAGE_ICON = 105;

    ScriptMenubarElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context);

    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    unsigned long claimedKeys() const override { return KEYS_SOFT; }
    void handleKey(int keyId) override;
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    int pageIndex() const { return m_pageIndex; }
    const std::array<ScriptCommand, SOFT_KEYS>& softKeys() const { return m_softKeys; }

private:
    void updateSoftKeys();
    void previousPage();
    void nextPage();
    void drawLocked(platform::HDC dc, const platform::RECT& rect);
    void drawCaptions(platform::HDC dc, const platform::RECT& rect);

    ScriptContextPropertyKey<platform::LOGFONTW> m_font;
    ScriptContextArrayPropertyKey<ScriptCommand> m_commands;
    ScriptContextOnChangedConnection m_commandsConnection;
    ScriptContextPropertyKey<bool> m_keypadFreeze;
    ScriptContextOnChangedConnection m_freezeConnection;
    int m_pageIndex = 0;
    std::array<ScriptCommand, SOFT_KEYS> m_softKeys;
    // Menus are placed from it; a key before the first draw finds the bar's own height.
    int m_lastHeight = 21;
};

}  // namespace Ui
