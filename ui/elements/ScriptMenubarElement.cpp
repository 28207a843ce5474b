/*
 * Spreads a list of commands over four soft keys in pages, draws their captions and runs the one
 * whose key is pressed. load() reads the list and hands it to updateSoftKeys(), which runs again
 * whenever the list or the page changes and leaves its result in m_softKeys. Drawing and
 * handleKey() both read that array, so a key does what its caption shows. draw() also records the
 * bar's height, from which handleKey() works out where a menu opens.
 */
#include "ui/elements/ScriptMenubarElement.h"

#include <cstdlib>

#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/FitFont.h"
#include "cegui/Font.h"
#include "cegui/MemoryDc.h"
#include "cegui/SelectedObject.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/Gdi.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptRef.h"
#include "ui/UiServices.h"
#include "ui/elements/CommandCaption.h"

namespace Ui {

namespace {
using platform::LONG;
using platform::POINT;
using platform::RECT;

// Menus are placed by the screen's width, whatever the bar's own.
constexpr LONG SCREEN_WIDTH = 320;
constexpr LONG MENU_BASE_LINE = 241;

// Draws the caption centred in a key area of width x height and gives back
// the rectangle it covers.
RECT drawKeyCaption(platform::HDC dc, const CommandCaption& caption, LONG width, LONG height) {
    // An empty text caption keeps the size 0 by 0, so the returned rectangle shrinks to the centre
    // point.
    platform::SIZE size{};
    if (caption.isIcon)
        size = iconResourceSize(caption.icon);
    else if (!caption.text.empty())
        size = cegui::textExtent(dc, caption.text);
    // Both halves are cut to whole pixels: in a key 80 wide a caption 31 wide starts at 40 - 15 =
    // 25. One 100 wide starts at -10 and so overhangs both sides equally.
    const LONG x = width / 2 - size.cx / 2;
    const LONG y = height / 2 - size.cy / 2;
    if (caption.isIcon)
        drawBlackIcon(dc, caption.icon, x, y);
    else if (!caption.text.empty())
        cegui::extTextOut(dc, caption.text, POINT{x, y});
    return RECT{x, y, x + size.cx, y + size.cy};
}
}  // namespace

ScriptMenubarElement::ScriptMenubarElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
    : ScriptGuiElement(name, layout, context, false) {}

// The offered space is ignored. The height agrees with the initial m_lastHeight, so menus are
// placed alike before and after a first draw at this size.
platform::SIZE ScriptMenubarElement::preferredSize(platform::HDC, int, int) { return platform::SIZE{320, 21}; }

void ScriptMenubarElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_font = m_context.parseProperty<platform::LOGFONTW>(entry[L"Font"]);
    const ScriptRef commands = entry[L"Commands"];
    // No "Commands": an empty list.
    m_commands = commands.isValid() ? m_context.parseArrayProperty<ScriptCommand>(commands)
                                    : ScriptContextArrayPropertyKey<ScriptCommand>(std::in_place_index<1>);
    m_commandsConnection = m_context.registerOnChanged([this] { updateSoftKeys(); }, m_commands);
    // The UI module's own flag, never the entry's.
    m_keypadFreeze = {L"$KeypadFreeze", &m_context.boundSet()};
    // False goes in just where the set holds no value yet, so loading another bar leaves a freeze
    // already in force as it is.
    m_context.boundSet().initializeIfEmpty<bool>(m_keypadFreeze.name, PropertySlot::assign(false));
    m_freezeConnection = repaintOnChange(m_keypadFreeze);
    updateSoftKeys();
}

// Rebuilds all four keys from the list and m_pageIndex, so callers may change either without
// tidying up. With 7 commands lastPage is (7 - 3) / 2 = 2: page 0 shows commands 0 to 2, page 1
// shows 3 and 4, page 2 shows 5 and 6.
void ScriptMenubarElement::updateSoftKeys() {
    const auto commands = m_context.arrayProperty(m_commands);
    const int count = commands.size();
    // Page 0 holds commands 0 to 2, every later page two more; the last
    // page also fills soft key 4.
    const int lastPage = count > SOFT_KEYS ? (count - 3) / 2 : 0;
    // The index may arrive out of range, one step past either end or left over from a longer list.
    // Too high goes to the first page, negative to the last.
    if (m_pageIndex > lastPage) m_pageIndex = 0;
    if (m_pageIndex < 0) m_pageIndex = lastPage;
    for (int key = 0; key < SOFT_KEYS; ++key) {
        // Pages overlap: on page 1 key 0 would get command 2, which page 0 already showed, and the
        // previous-page arrow covers it below.
        const int index = 2 * m_pageIndex + key;
        ScriptCommand command = index < count ? commands[index] : ScriptCommand();
        // A hidden command keeps its key empty; the others stay where they are.
        m_softKeys[key] = command.isVisible() ? std::move(command) : ScriptCommand();
    }
    // The arrows go in after the loop, because they replace commands it has just placed on the
    // outer keys.
    if (m_pageIndex != 0) m_softKeys[0] = ScriptCommand::withIcon(PREVIOUS_PAGE_ICON, [this] { previousPage(); });
    if (m_pageIndex != lastPage) m_softKeys[3] = ScriptCommand::withIcon(NEXT_PAGE_ICON, [this] { nextPage(); });
    invalidateSelf();
}

// Runs from the callback stored in soft key 1, and updateSoftKeys() overwrites that very key. The
// copy made in handleKey() keeps the running callback alive meanwhile.
void ScriptMenubarElement::previousPage() {
    --m_pageIndex;
    updateSoftKeys();
}

void ScriptMenubarElement::nextPage() {
    ++m_pageIndex;
    updateSoftKeys();
}

void ScriptMenubarElement::handleKey(int keyId) {
    if (keyId < 0 || keyId >= SOFT_KEYS) return;
    MenuLocation location;
    // The menu's bottom edge: with a bar 21 high it lies at 241 - 21 = 220.
    location.y = MENU_BASE_LINE - m_lastHeight;
    if (keyId < 2) {
        // The left two keys align a menu's left edge with their own, at 0 and 80.
        location.x = keyId * SCREEN_WIDTH / SOFT_KEYS;
        location.flags = MENU_LEFT_AT_X | MENU_BOTTOM_AT_Y;
    } else {
        // The right two keys align its right edge with theirs, at 3 * 320 / 4 = 240 and at 320, so
        // menus open towards the middle of the screen.
        location.x = (keyId + 1) * SCREEN_WIDTH / SOFT_KEYS;
        location.flags = MENU_RIGHT_AT_X | MENU_BOTTOM_AT_Y;
    }
    m_context.services().setMenuLocation(location);
    // The command may replace the view and this bar with it: run a copy, last.
    const ScriptCommand command = m_softKeys[keyId];
    command.execute();
}

void ScriptMenubarElement::draw(platform::HDC dc, const RECT& rect) {
    m_lastHeight = platform::height(rect);
    {
        // The inner block ends the pen's selection before the captions or the locked text are
        // drawn.
        cegui::SelectedObject pen(dc, platform::CreatePen(platform::PS_SOLID, 0, foreColor()), false);
        cegui::line(dc, POINT{rect.left, rect.top}, POINT{rect.right, rect.top});
    }
    if (currentValue(m_keypadFreeze, false))
        drawLocked(dc, rect);
    else
        drawCaptions(dc, rect);
}

void ScriptMenubarElement::drawLocked(platform::HDC dc, const RECT& rect) {
    const cegui::Font font(currentValue(m_font, scriptDefaultValue<platform::LOGFONTW>()));
    cegui::SelectedObject selection(dc, font);
    cegui::TextColor text(dc, foreColor());
    cegui::BkColor back(dc, backColor());
    // Starts two rows down, clear of the line that draw() put on the top row.
    RECT box{rect.left, rect.top + 2, rect.right, rect.top + platform::height(rect) - 1};
    cegui::drawText(dc, StringManager::getString(Strings::KeypadLocked), box,
                    platform::DT_CENTER | platform::DT_VCENTER | platform::DT_NOPREFIX);
}

// Builds each key as a black and white mask in a memory bitmap, then paints it through the brush,
// so what lies under the bar shows between the letters.
void ScriptMenubarElement::drawCaptions(platform::HDC dc, const RECT& rect) {
    const LONG keyWidth = platform::width(rect) / SOFT_KEYS;
    // Two rows stay free above the captions and one below: a bar 21 high leaves 18.
    const LONG keyHeight = platform::height(rect) - 3;
    if (keyWidth <= 0 || keyHeight <= 0) return;

    // One size for every text caption: the smallest at which each fits its key.
    platform::LOGFONTW font = currentValue(m_font, scriptDefaultValue<platform::LOGFONTW>());
    std::array<CommandCaption, SOFT_KEYS> captions;
    // Starting from the configured height means captions can shrink to fit but never grow.
    LONG height = font.lfHeight;
    for (int key = 0; key < SOFT_KEYS; ++key) {
        captions[key] = captionOf(m_softKeys[key]);
        if (captions[key].isIcon || captions[key].text.empty()) continue;
        const LONG fitted = cegui::fitFontHeight(dc, font, captions[key].text, keyWidth - 1);
        // By size, whichever sign the height was given with.
        if (std::abs(fitted) < std::abs(height)) height = fitted;
    }
    font.lfHeight = height;

    // The raster operation of the blit below paints with this brush, so it must stay selected in
    // dc until the last key is copied.
    cegui::SelectedObject brush(dc, platform::CreateSolidBrush(foreColor()), false);
    cegui::MemoryDc memory(dc, keyWidth, keyHeight);
    cegui::SelectedObject memoryFont(memory, platform::CreateFontIndirectW(&font), false);
    cegui::BkMode mode(memory, platform::TRANSPARENT);
    const RECT key{0, 0, keyWidth, keyHeight};
    for (int index = 0; index < SOFT_KEYS; ++index) {
        // White in the mask leaves the destination as it is, black takes the brush's colour.
        // Inverting a block therefore fills it with the colour and leaves the caption open.
        cegui::fillSolidRect(memory, key, 0xFFFFFF);
        const RECT caption = drawKeyCaption(memory, captions[index], keyWidth, keyHeight);
        // A key whose function is on shows a block with its caption cut out.
        if (m_softKeys[index].commandFlag())
            cegui::invertRect(memory, RECT{caption.left - 2, 0, caption.right + 2, keyHeight});
        const LONG left = rect.left + index * keyWidth;
        cegui::bitBlt(dc, RECT{left, rect.top + 2, left + keyWidth, rect.top + 2 + keyHeight}, memory, POINT{0, 0},
                      platform::ROP_PSDPXAX);
    }
}

}  // namespace Ui
