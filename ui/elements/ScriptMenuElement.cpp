/*
 * Renders a menu into m_picture and answers keys and configured words by moving the selection or
 * running commands. Changes arrive through moveTo or selectedIndexChanged, and both end in
 * rebuild, which measures the captions, sizes the bitmap and draws everything anew. m_updateDepth
 * keeps a nested change from rebuilding twice. draw copies the part of the picture that
 * scrollOffset picks around the selected row and replaces black with the element's colour. The
 * selection is clamped to the entries whenever they change, which lets ok and openSubMenu index
 * the list once they have checked that it is not empty.
 */
#include "ui/elements/ScriptMenuElement.h"

#include <algorithm>

#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/Font.h"
#include "cegui/ScreenDc.h"
#include "cegui/SelectedObject.h"
#include "core/Saturate.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptRef.h"
#include "ui/UiServices.h"
#include "ui/elements/CommandCaption.h"

namespace Ui {

namespace {
using platform::LONG;
using platform::POINT;
using platform::RECT;

constexpr int MARGIN = 2;        // frame and bar inset
constexpr int TEXT_INDENT = 8;   // captions from the left edge, and room after the widest
constexpr int ARROW_GAP = 4;     // between a caption and its sub-menu arrow
constexpr int FADE_HEIGHT = 8;
constexpr LONG SCREEN_MIDDLE = 160;

// A text left-aligned and vertically centred, the arrow (when shown) at the
// right edge; an icon centred, never with the arrow.
void drawCaption(platform::HDC dc, const CommandCaption& caption, bool showsArrow, platform::SIZE arrow,
                 const RECT& rect) {
    const LONG height = platform::height(rect);
    if (caption.isIcon) {
        const platform::SIZE size = iconResourceSize(caption.icon);
        drawBlackIcon(dc, caption.icon, rect.left + platform::width(rect) / 2 - size.cx / 2,
                      rect.top + height / 2 - size.cy / 2);
        // Returning here is what keeps the arrow off icon entries.
        return;
    }
    if (!caption.text.empty()) {
        const platform::SIZE size = cegui::textExtent(dc, caption.text);
        cegui::extTextOut(dc, caption.text, POINT{rect.left, rect.top + height / 2 - size.cy / 2});
    }
    if (showsArrow)
        drawBlackIcon(dc, ScriptMenuElement::SUB_MENU_ICON, rect.right - arrow.cx, rect.top + height / 2 - arrow.cy / 2);
}

// Darkens a band of the picture with an 8 x 8 pattern resource, aligned at
// the band's top-left.
void fade(platform::HDC dc, int patternId, const RECT& band) {
    platform::HBITMAP pattern = platform::LoadBitmapW(platform::applicationInstance(), patternId);
    // Without the pattern the band is left as it is.
    if (!pattern) return;
    cegui::SelectedObject brush(dc, platform::CreatePatternBrush(pattern), false);
    // A pattern brush keeps its own copy of the bitmap, so the bitmap can be deleted while the
    // brush is still selected.
    platform::DeleteObject(pattern);
    // Without this the pattern would be aligned to the origin of dc and would shift against the
    // band.
    const cegui::BrushOrigin origin(dc, POINT{band.left, band.top});
    // Combines the band with the pattern by AND: black pixels of the pattern blacken the picture,
    // white ones leave it unchanged.
    cegui::patBlt(dc, band, platform::ROP_DPA);
}

// Nested selection updates rebuild the picture once, when the outermost ends.
class UpdateScope {
public:
    // Callers close the scope in an inner block, so that their test for depth 0 comes after the
    // decrement.
    explicit UpdateScope(unsigned& depth) : m_depth(depth) { ++m_depth; }
    ~UpdateScope() { --m_depth; }
    // A copy would count the depth down twice.
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    unsigned& m_depth;
};
}  // namespace

ScriptMenuElement::ScriptMenuElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
    : ScriptGuiElement(name, layout, context, false), m_picture(cegui::ScreenDc()) {}

ScriptMenuElement::~ScriptMenuElement() = default;

void ScriptMenuElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_font = m_context.parseProperty<platform::LOGFONTW>(entry[L"Font"]);
    const ScriptRef commands = entry[L"Commands"];
    // No "Commands": an empty list.
    m_commands = commands.isValid() ? m_context.parseArrayProperty<ScriptCommand>(commands)
                                    : ScriptContextArrayPropertyKey<ScriptCommand>(std::in_place_index<1>);
    m_okCommand = m_context.parseProperty<ScriptCommand>(entry[L"OnOk"]);
    m_subMenuCommand = m_context.parseProperty<ScriptCommand>(entry[L"OnSubMenu"]);
    m_selectedIndex = m_context.parsePropertyOrDefault<double>(entry[L"SelectedIndex"], 0.0);
    m_changeConnection = m_context.registerOnChanged([this] { selectedIndexChanged(); }, m_commands, m_selectedIndex);
    m_isSubMenu = m_context.parsePropertyOrDefault<bool>(entry[L"IsSubMenu"], false);
    m_fit = m_context.parsePropertyOrDefault<UiString>(entry[L"Fit"], UiString());
    m_selectionColors.load(m_context, entry);
    const std::pair<const wchar_t*, Action> names[] = {
        {L"OkCommand", &ScriptMenuElement::ok},
        {L"CancelCommand", &ScriptMenuElement::cancel},
        {L"NextCommand", &ScriptMenuElement::next},
        {L"PreviousCommand", &ScriptMenuElement::previous},
        {L"SubMenuCommand", &ScriptMenuElement::openSubMenu},
    };
    for (const auto& [member, action] : names) {
        const ScriptRef word = entry[member];
        if (!word.isValid()) continue;
        const std::wstring text = word.getString();
        // Entries with the same word overwrite each other in table order, so a word given for both
        // OkCommand and CancelCommand ends up as cancel.
        if (!text.empty()) m_userCommands[text] = action;
    }
    // Comes last because the rebuild it starts uses the font, the fit text and the colours read
    // above. It also produces the first content size, which preferredSize returns.
    selectedIndexChanged();
    // Taken after the clamp above; cancel returns to this entry.
    m_rememberedSelection = m_selection;
}

int ScriptMenuElement::entryCount() const { return m_context.arrayProperty(m_commands).size(); }

platform::SIZE ScriptMenuElement::preferredSize(platform::HDC, int, int availableHeight) {
    // The width is that of the last rebuild, whatever space is offered; the height is cut to the
    // space, and the rest is reached by scrolling.
    return platform::SIZE{m_contentWidth, std::max(0, std::min(availableHeight, m_contentHeight))};
}

void ScriptMenuElement::handleKey(int keyId) {
    // The numbers match those in ScriptListElement.cpp: 4 is up, 5 down, 7 right and 8 enter.
    switch (keyId) {
    case 4: previous(); break;
    case 5: next(); break;
    case 7: openSubMenu(); break;
    case 8: ok(); break;
    default: break;
    }
}

void ScriptMenuElement::userCommand(const std::wstring& word) {
    const auto found = m_userCommands.find(word);
    // Words without a configured action are ignored.
    if (found != m_userCommands.end()) (this->*(found->second))();
}

void ScriptMenuElement::selectedIndexChanged() {
    {
        const UpdateScope scope(m_updateDepth);
        // A selection outside the entries (from a screen or a shorter list)
        // stays on the nearest entry, so the bar and Enter always agree.
        const double* index = m_selectedIndex.get();
        // An empty list gives 0 here, which keeps the clamp range valid and the selection at 0.
        const int last = std::max(0, entryCount() - 1);
        m_selection = std::clamp(index ? core::saturatingCast<int>(*index, 0) : 0, 0, last);
    }
    // When the change was started by moveTo, the depth is still 1 here and the rebuild is left to
    // moveTo.
    if (m_updateDepth == 0) rebuild();
}

// Takes an index that is already within the entries; next, previous and cancel each see to that.
void ScriptMenuElement::moveTo(int selection) {
    {
        const UpdateScope scope(m_updateDepth);
        m_selection = selection;
        // Written back for the screen; the change comes back here one level deeper.
        m_context.setProperty(m_selectedIndex, static_cast<double>(selection));
    }
    if (m_updateDepth == 0) rebuild();
}

void ScriptMenuElement::next() {
    const int count = entryCount();
    // With 3 entries, 2 goes to 3 % 3 = 0.
    if (count > 0) moveTo((m_selection + 1) % count);
}

void ScriptMenuElement::previous() {
    const int count = entryCount();
    // Adding count keeps the sum from going negative: with 3 entries, 0 goes to 2 % 3 = 2.
    if (count > 0) moveTo((m_selection + count - 1) % count);
}

void ScriptMenuElement::cancel() {
    // Moves the bar back to where it stood after load, or to the last entry if the list has become
    // too short for that. It runs no command.
    if (entryCount() > 0) moveTo(std::min(m_rememberedSelection, entryCount() - 1));
}

void ScriptMenuElement::ok() {
    if (entryCount() == 0) return;
    // Copied, like the command below, so that both outlive the element and its list.
    const ScriptCommand entry = m_context.arrayProperty(m_commands)[m_selection];
    // Entries that lead to a sub-menu are left to openSubMenu, and "OnOk" does not run for them
    // either.
    if (entry.isSubMenu()) return;
    // The entry may close the menu and destroy this element: nothing of it is used after.
    const ScriptCommand* okCommand = m_okCommand.get();
    const ScriptCommand after = okCommand ? *okCommand : ScriptCommand();
    entry.execute();
    after.execute();
}

void ScriptMenuElement::openSubMenu() {
    if (entryCount() == 0) return;
    const ScriptCommand entry = m_context.arrayProperty(m_commands)[m_selection];
    ScriptCommand command;
    // An entry that is itself a sub-menu runs directly. For the others the common "OnSubMenu"
    // command stands in, provided it is set and visible.
    if (entry.isSubMenu()) {
        command = entry;
    } else {
        const ScriptCommand* subMenu = m_subMenuCommand.get();
        if (!subMenu || !subMenu->isVisible()) return;
        command = *subMenu;
    }
    const LONG rowTop = ROW_HEIGHT * m_selection + MARGIN;
    // Just the x of this point is used, to tell which half of the screen the menu lies in.
    const POINT centre =
        m_layout.clientToScreen(*this, POINT{(m_contentWidth - 4) / 2 + MARGIN, ROW_HEIGHT * m_selection + 12});
    // Turns the row's place in the picture into its place on screen by taking off the scrolling of
    // the last paint. With an empty or not yet painted rectangle nothing is taken off.
    const LONG top = rowTop - (platform::isEmpty(m_lastRect) ? 0 : scrollOffset(platform::height(m_lastRect)));
    MenuLocation location;
    // From the left half of the screen the sub-menu opens to the right of this menu, otherwise to
    // the left with its right edge at x, so it heads for the side with more room.
    if (centre.x <= SCREEN_MIDDLE) {
        const POINT at = m_layout.clientToScreen(*this, POINT{m_contentWidth - MARGIN, top});
        location = MenuLocation{at.x, at.y, MENU_LEFT_AT_X | MENU_TOP_AT_Y};
    } else {
        const POINT at = m_layout.clientToScreen(*this, POINT{MARGIN, top});
        location = MenuLocation{at.x, at.y, MENU_RIGHT_AT_X | MENU_TOP_AT_Y};
    }
    // Set before the command runs, so that the place is known by the time the command opens a
    // menu.
    m_context.services().setMenuLocation(location);
    command.execute();
}

int ScriptMenuElement::scrollOffset(int visibleHeight) const {
    // The 12 is the top margin plus half a row, so this puts the middle of the selected row in the
    // middle of the view. Ten entries make a picture 214 high; in a view of 100, entry 5 gives 105
    // + 12 - 50 = 67. Entry 9 gives 151, which is cut to 214 - 100 = 114, and entry 0 gives 0.
    const int centred = std::max(0, ROW_HEIGHT * m_selection + 12 - visibleHeight / 2);
    // A window taller than the picture starts at its top.
    return std::max(0, std::min(m_contentHeight - visibleHeight, centred));
}

void ScriptMenuElement::rebuild() {
    const auto commands = m_context.arrayProperty(m_commands);
    const int count = commands.size();
    const cegui::ScreenDc screen;
    const cegui::Font font(currentValue(m_font, scriptDefaultValue<platform::LOGFONTW>()));
    cegui::SelectedObject fontSelection(m_picture, font);
    const cegui::TextColor textColour(m_picture, 0x000000);
    const cegui::BkMode mode(m_picture, platform::TRANSPARENT);

    const ScriptCommand* subMenu = m_subMenuCommand.get();
    const bool allArrows = subMenu && subMenu->isVisible();
    const platform::SIZE arrow = iconResourceSize(SUB_MENU_ICON);
    const std::wstring fitText = currentValue(m_fit).text();
    // The least width holds the "Fit" text plus an arrow and its gap, even if no entry shows an
    // arrow.
    LONG widest = (fitText.empty() ? 0 : cegui::textExtent(m_picture, fitText).cx) + arrow.cx + ARROW_GAP;
    std::vector<CommandCaption> captions;
    std::vector<bool> arrows;
    for (const ScriptCommand& command : commands) {
        captions.push_back(captionOf(command));
        const CommandCaption& caption = captions.back();
        // Kept beside the captions, so that measuring here and drawing below agree on which rows
        // have an arrow.
        arrows.push_back(!caption.isIcon && (allArrows || command.isSubMenu()));
        LONG width = 0;
        if (caption.isIcon) {
            width = iconResourceSize(caption.icon).cx;
        } else {
            width = caption.text.empty() ? 0 : cegui::textExtent(m_picture, caption.text).cx;
            if (arrows.back()) width += arrow.cx + ARROW_GAP;
        }
        widest = std::max(widest, width);
    }

    // Kept for the comparison at the end. A size of 0 by 0 marks the first build, which asks for
    // no new layout.
    const platform::SIZE before{m_contentWidth, m_contentHeight};
    m_contentHeight = ROW_HEIGHT * count + 2 * MARGIN;
    m_contentWidth = widest + 2 * TEXT_INDENT;
    // The bitmap can be made only now, since its size depends on the captions measured above.
    m_picture.createBitmap(screen, m_contentWidth, m_contentHeight);
    {
        // The last argument is true for stock objects and false wherever this code has created the
        // pen or brush itself.
        cegui::SelectedObject pen(m_picture, platform::GetStockObject(platform::BLACK_PEN), true);
        cegui::SelectedObject brush(m_picture, platform::GetStockObject(platform::WHITE_BRUSH), true);
        // One call draws the black frame and fills the inside white.
        cegui::rectangle(m_picture, RECT{0, 0, m_contentWidth, m_contentHeight});
    }
    for (int i = 0; i < count; ++i) {
        const LONG top = MARGIN + ROW_HEIGHT * i;
        drawCaption(m_picture, captions[i], arrows[i], arrow,
                    RECT{TEXT_INDENT, top, widest + TEXT_INDENT, top + ROW_HEIGHT});
    }
    // With selection colours set the row stays plain here, because drawColouredBar needs its
    // caption black on white.
    if (count > 0 && !m_selectionColors.isSet()) {
        const LONG top = MARGIN + ROW_HEIGHT * m_selection;
        cegui::invertRect(m_picture, RECT{MARGIN, top, m_contentWidth - MARGIN, top + ROW_HEIGHT});
    }
    // Entries that change after load may need another size.
    if (before != platform::SIZE{0, 0} && before != platform::SIZE{m_contentWidth, m_contentHeight})
        m_layout.requestRelayout();
    invalidateSelf();
}

void ScriptMenuElement::draw(platform::HDC dc, const RECT& rect) {
    // Stored before the size check, since openSubMenu works out the scrolling from it.
    m_lastRect = rect;
    const LONG width = platform::width(rect);
    const LONG height = platform::height(rect);
    if (width <= 0 || height <= 0) return;
    const int offset = scrollOffset(height);

    cegui::MemoryDc window(dc, width, height);
    // White leaves the target untouched in the last copy, so any area beyond the picture stays
    // transparent.
    cegui::fillSolidRect(window, RECT{0, 0, width, height}, 0xFFFFFF);
    // Never more than the picture holds.
    const LONG copyWidth = std::min<LONG>(width, m_contentWidth);
    const LONG copyHeight = std::min<LONG>(height, m_contentHeight - offset);
    if (copyWidth > 0 && copyHeight > 0)
        cegui::bitBlt(window, RECT{0, 0, copyWidth, copyHeight}, m_picture, POINT{0, offset}, platform::SRCCOPY);
    // Rows hidden above or below fade out at that end.
    if (offset > 0) fade(window, TOP_FADE_PATTERN, RECT{0, 0, copyWidth, FADE_HEIGHT});
    if (m_contentHeight - offset > height)
        fade(window, BOTTOM_FADE_PATTERN, RECT{0, height - FADE_HEIGHT, copyWidth, height});

    {
        // The picture's black in ForeColor; its white leaves what lies below.
        cegui::SelectedObject brush(dc, platform::CreateSolidBrush(foreColor()), false);
        // This raster operation takes the brush where the source is black and keeps the target
        // where it is white.
        cegui::bitBlt(dc, rect, window, POINT{0, 0}, platform::ROP_PSDPXAX);
    }
    // Laid on last, over the row that was just copied.
    if (m_selectionColors.isSet() && entryCount() > 0) drawColouredBar(dc, rect, window, offset);
}

void ScriptMenuElement::drawColouredBar(platform::HDC dc, const RECT& rect, platform::HDC window, int offset) const {
    const platform::COLORREF back = m_selectionColors.back(foreColor());
    const platform::COLORREF text = m_selectionColors.text(backColor());
    // Entry 5 at an offset of 67 starts at 2 + 105 - 67 = 40. A row partly outside the view is cut
    // to it below, so that the bar does not leave the element.
    const LONG top = MARGIN + ROW_HEIGHT * m_selection - offset;
    const RECT inWindow{MARGIN, std::max<LONG>(0, top), std::min<LONG>(m_contentWidth, platform::width(rect)) - MARGIN,
                        std::min<LONG>(top + ROW_HEIGHT, platform::height(rect))};
    if (platform::isEmpty(inWindow)) return;
    const RECT onScreen{rect.left + inWindow.left, rect.top + inWindow.top, rect.left + inWindow.right,
                        rect.top + inWindow.bottom};
    // The block has to be filled first: the copy after it paints just the black caption pixels in
    // the text colour and lets the block show through elsewhere.
    cegui::fillSolidRect(dc, onScreen, back);
    cegui::SelectedObject brush(dc, platform::CreateSolidBrush(text), false);
    cegui::bitBlt(dc, onScreen, window, POINT{inWindow.left, inWindow.top}, platform::ROP_PSDPXAX);
}

}  // namespace Ui
