// The soft-key bar: paging, hidden commands, the keys and where they place
// menus, and what it draws (captions in ForeColor over the background, the
// block of a key that is on, one caption size, the locked keypad).

#include <gtest/gtest.h>

#include <functional>

#include "ElementFixture.h"
#include "platform/TextCapture.h"
#include "support/Pixels.h"
#include "ui/elements/CommandCaption.h"
#include "ui/elements/ScriptMenubarElement.h"

using namespace platform::gdi;

namespace {

using elementtest::ElementFixture;
using Ui::ScriptMenubarElement;

// Drives a soft-key bar built from JSON through key presses, bound properties and drawing, and
// compares the outcome with what the fixture records: commands run and menu places in services,
// repaint requests in layout, and pixels on a canvas. One helper writes numbered command lists and
// the other turns the four soft keys into short strings, so that a whole page can be compared at
// once. The records pile up during a test, so they are cleared before a step whose calls are
// checked on their own.
class MenubarTest : public ElementFixture {
protected:
    // Commands "C0" ... running "SetScreen S0" ...
    static std::string commands(int count) {
        // A count of 2 gives entries C0 and C1 that run S0 and S1, with a comma only between them;
        // 0 gives "[]", a valid empty list.
        std::string list;
        for (int i = 0; i < count; ++i)
            list += (i ? "," : "") + std::string(R"({"Caption": "C)") + std::to_string(i) +
                    R"(", "Function": "SetScreen", "ScreenName": "S)" + std::to_string(i) + R"("})";
        return "[" + list + "]";
    }
    // What the soft keys show: a text, "<" or ">" for the page arrows, "" for nothing.
    static std::vector<std::string> shown(const ScriptMenubarElement& bar) {
        std::vector<std::string> keys;
        for (const Ui::ScriptCommand& key : bar.softKeys()) {
            // A key without a command comes out as an empty text, which is how the tests see an
            // unused key.
            const Ui::CommandCaption caption = Ui::captionOf(key);
            // An icon that is neither page arrow becomes "?", so it cannot pass for an arrow or an
            // empty key. Texts are narrowed character by character, which suits only plain ASCII
            // captions.
            if (caption.isIcon)
                keys.push_back(caption.icon == ScriptMenubarElement::PREVIOUS_PAGE_ICON ? "<"
                               : caption.icon == ScriptMenubarElement::NEXT_PAGE_ICON   ? ">"
                                                                                        : "?");
            else
                keys.push_back(std::string(caption.text.begin(), caption.text.end()));
        }
        return keys;
    }
};

// One command list, the keys pressed on it, and the zero-based page and key contents expected
// afterwards.
struct PagingCase {
    int commands;
    std::vector<int> keys;  // soft keys pressed, in order
    int page;
    std::vector<std::string> shown;
};

TEST_F(MenubarTest, LongCommandListsArePagedTwoCommandsAtATime) {
    // Up to four commands need no arrows. Beyond that page 0 shows three and the next arrow, and a
    // later page p starts at command 2p + 1 after the previous arrow. With 7 commands page 1 holds
    // C3 and C4 and page 2 starts at C5. A last page has no next arrow, so with 6 commands page 1
    // has room for C3, C4 and C5.
    const PagingCase cases[] = {
        {0, {}, 0, {"", "", "", ""}},
        {4, {}, 0, {"C0", "C1", "C2", "C3"}},
        {5, {}, 0, {"C0", "C1", "C2", ">"}},
        {5, {3}, 1, {"<", "C3", "C4", ""}},
        {5, {3, 0}, 0, {"C0", "C1", "C2", ">"}},
        {6, {3}, 1, {"<", "C3", "C4", "C5"}},
        {7, {3}, 1, {"<", "C3", "C4", ">"}},
        {7, {3, 3}, 2, {"<", "C5", "C6", ""}},
        {7, {3, 3, 0}, 1, {"<", "C3", "C4", ">"}},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.commands << " commands, " << c.keys.size() << " page keys");
        // A new bar for each case starts on page 0 again. The recorded calls are not cleared, so
        // the check at the end covers the cases before it too.
        auto bar = make<ScriptMenubarElement>(R"({"Commands": )" + commands(c.commands) + "}");
        for (int key : c.keys) bar->handleKey(key);
        EXPECT_EQ(bar->pageIndex(), c.page);
        EXPECT_EQ(shown(*bar), c.shown);
        // Page keys run no command of the list.
        EXPECT_TRUE(services.calls.empty());
    }
}

TEST_F(MenubarTest, SoftKeysRunTheirCommandsAndPlaceMenusAboveThemselves) {
    auto bar = make<ScriptMenubarElement>(R"({"Commands": )" + commands(4) + "}");
    // Bit n stands for key n, so 15 claims the soft keys 0 to 3 and leaves the others to the view.
    EXPECT_EQ(bar->claimedKeys(), 15u);
    // The offered 100 by 5 is ignored: the bar asks for the full width and 21 rows.
    EXPECT_EQ(bar->preferredSize(nullptr, 100, 5), (SIZE{320, 21}));
    // Each key is 80 wide. The left two give their left edge and the right two their right edge,
    // so that menus open towards the middle of the screen. The y is 240 - 21 + 1 = 220, the
    // preferred height being used as long as nothing has been drawn.
    const Ui::MenuLocation expected[] = {
        {0, 220, Ui::MENU_LEFT_AT_X | Ui::MENU_BOTTOM_AT_Y},
        {80, 220, Ui::MENU_LEFT_AT_X | Ui::MENU_BOTTOM_AT_Y},
        {240, 220, Ui::MENU_RIGHT_AT_X | Ui::MENU_BOTTOM_AT_Y},
        {320, 220, Ui::MENU_RIGHT_AT_X | Ui::MENU_BOTTOM_AT_Y},
    };
    for (int key = 0; key < 4; ++key) {
        bar->handleKey(key);
        EXPECT_EQ(services.menuPlace, expected[key]) << "soft key " << key;
        EXPECT_EQ(services.calls.back(), L"setScreen S" + std::to_wstring(key));
    }
    // The height of the last draw counts.
    pixels::Canvas canvas(320, 240);
    // A bar 25 high moves the menu's bottom to 240 - 25 + 1 = 216.
    bar->draw(canvas, RECT{0, 215, 320, 240});
    bar->handleKey(1);
    EXPECT_EQ(services.menuPlace, (Ui::MenuLocation{80, 216, Ui::MENU_LEFT_AT_X | Ui::MENU_BOTTOM_AT_Y}));

    // An empty key only places the menu.
    auto empty = make<ScriptMenubarElement>("{}");
    services.calls.clear();
    empty->handleKey(2);
    EXPECT_TRUE(services.calls.empty());
    // The right edge of the third key, the same place as for a key with a command.
    EXPECT_EQ(services.menuPlace.x, 240);
}

TEST_F(MenubarTest, AHiddenCommandLeavesItsKeyEmptyAndAShorterListRestartsThePages) {
    auto bar = make<ScriptMenubarElement>(R"({"Commands": {"'Bind": "Keys"}})");
    Ui::ScriptValueVector<Ui::ScriptCommand> keys;
    for (int i = 0; i < 7; ++i) keys.push_back(Ui::ScriptCommand(L"K" + std::to_wstring(i), [] {}));
    setBound(L"Keys", keys);
    // Exactly one repaint request: creating the bar has asked for nothing.
    EXPECT_EQ(layout.calls, std::vector<std::string>{"invalidate"});
    bar->handleKey(3);
    bar->handleKey(3);
    EXPECT_EQ(bar->pageIndex(), 2);

    // Five commands have only pages 0 and 1, so page 2 no longer exists. The bar goes back to the
    // first page, not to the last one left.
    keys.resize(5);
    setBound(L"Keys", keys);
    EXPECT_EQ(bar->pageIndex(), 0);
    EXPECT_EQ(shown(*bar), (std::vector<std::string>{"K0", "K1", "K2", ">"}));

    auto hidden = make<ScriptMenubarElement>(R"({"Commands": [
        {"Caption": "A", "Function": "SetScreen", "ScreenName": "A"},
        {"Caption": "B", "Function": "SetScreen", "ScreenName": "B", "IsVisible": {"'Not": {"'Bind": "HideB"}}},
        {"Caption": "C", "Function": "SetScreen", "ScreenName": "C"}]})");
    setBound(L"HideB", true);
    // The hidden command keeps its place, so C stays on the third key and does not move under a
    // finger used to B.
    EXPECT_EQ(shown(*hidden), (std::vector<std::string>{"A", "", "C", ""}));
    services.calls.clear();
    hidden->handleKey(1);
    EXPECT_TRUE(services.calls.empty());
    setBound(L"HideB", false);
    EXPECT_EQ(shown(*hidden), (std::vector<std::string>{"A", "B", "C", ""}));
}

TEST_F(MenubarTest, CaptionsArePaintedInForeColorOverWhatLiesUnderTheBar) {
    auto bar = make<ScriptMenubarElement>(R"({"Commands": {"'Bind": "Keys"}})");
    Ui::ScriptValueVector<Ui::ScriptCommand> keys;
    // The flag after the caption tells whether the key is on; the two keys differ in nothing else,
    // so any difference in the picture comes from it.
    keys.push_back(Ui::ScriptCommand(L"ON", true, [] {}));
    keys.push_back(Ui::ScriptCommand(L"ON", false, [] {}));
    setBound(L"Keys", keys);

    pixels::Canvas canvas(320, 240, sentinel);
    const RECT rect{0, 219, 320, 240};
    bar->draw(canvas, rect);
    const auto pixels = canvas.pixels();
    EXPECT_TRUE(pixels::untouchedOutside(pixels, 320, rect, sentinel));
    // The top line.
    for (LONG x = 0; x < 320; ++x) ASSERT_EQ(canvas.at(x, 219), fore) << x;

    // "ON" in the box font is 14 x 14, centred in the 80 x 18 key area at
    // (33, 2). The key that is on has a block from 2 left to 2 right of it,
    // as high as the key area, with the caption cut out of it.
    const RECT onKey{0, 220, 80, 240};
    // The key's pixels are copied from row 220, below the top line, which would otherwise stretch
    // the bounding box over the full width. Coordinates in the copy are relative to (0, 220).
    std::vector<COLORREF> key;
    for (LONG y = onKey.top; y < onKey.bottom; ++y)
        for (LONG x = onKey.left; x < onKey.right; ++x) key.push_back(canvas.at(x, y));
    // The caption spans 33 to 47, so with 2 more on either side the block runs from 31 to 49. Its
    // rows 1 to 19 are the 18 rows of the key area, which starts one row below the line.
    EXPECT_EQ(pixels::boundingBox(key, 80, fore), (RECT{31, 1, 49, 19}));
    EXPECT_EQ(canvas.at(34, 221 + 6), sentinel) << "the caption shows the background";
    EXPECT_EQ(canvas.at(80 + 34, 221 + 6), fore) << "an ordinary caption is ForeColor";
    EXPECT_EQ(canvas.at(80 + 31, 221 + 6), sentinel) << "an ordinary key has no block";
    // Empty keys draw nothing.
    EXPECT_EQ(pixels::countOf(pixels, fore), 320 + (18 * 18 - 2 * 5 * 9) + 2 * 5 * 9);
}

TEST_F(MenubarTest, OneLongCaptionShrinksEveryTextCaption) {
    auto bar = make<ScriptMenubarElement>(R"({"Commands": [
        {"Caption": "A", "Function": "PopOverlayView"},
        {"Caption": "ABCDEFGHIJKLMN", "Function": "PopOverlayView"}]})");
    pixels::Canvas canvas(320, 21, sentinel);
    bar->draw(canvas, RECT{0, 0, 320, 21});
    // The short "A" would fit at full size, so measuring it and not the long caption shows that
    // the size is shared. Row 0 is skipped because the top line would count as ink.
    std::vector<COLORREF> first;
    for (LONG y = 1; y < 21; ++y)
        for (LONG x = 0; x < 80; ++x) first.push_back(canvas.at(x, y));
    // 14 letters of 7 pixels do not fit 79: the size drops from 12 to 9,
    // whose letters are 7 rows of ink instead of 9.
    EXPECT_EQ(platform::height(pixels::boundingBox(first, 80, fore)), 7);

    // A caption size given the other way round ("Height" negative in gui.json) shrinks all the same.
    auto cells = make<ScriptMenubarElement>(R"({"Font": {"Height": -13}, "Commands": [
        {"Caption": "A", "Function": "PopOverlayView"},
        {"Caption": "ABCDEFGHIJKLMN", "Function": "PopOverlayView"}]})");
    canvas.fill(sentinel);
    cells->draw(canvas, RECT{0, 0, 320, 21});
    // The bounding box takes its rows from the length of the vector, so the pixels of the first
    // bar must go.
    first.clear();
    for (LONG y = 1; y < 21; ++y)
        for (LONG x = 0; x < 80; ++x) first.push_back(canvas.at(x, y));
    EXPECT_LT(platform::height(pixels::boundingBox(first, 80, fore)), 9);
}

TEST_F(MenubarTest, ALockedKeypadShowsOnlyTheLineAndTheNotice) {
    auto bar = make<ScriptMenubarElement>(R"({"KeypadFreeze": false, "BackColor": {"R": 0, "G": 255, "B": 0},
        "Font": {"Height": 14}, "Commands": )" + commands(4) + "}");
    // The lock comes from the bound property, which wins over the false in the element's own JSON.
    setBound(L"KeypadFreeze", true);
    EXPECT_EQ(layout.calls, std::vector<std::string>{"invalidate"});

    pixels::Canvas canvas(320, 240, sentinel);
    const RECT rect{0, 219, 320, 240};
    // Has to exist before the draw, since it records the text calls made during its life.
    platform::TextCapture capture;
    bar->draw(canvas, rect);
    const auto records = capture.records();
    // Asserted because the lines below index the first record; the four captions would have added
    // more.
    ASSERT_EQ(records.size(), 1u) << "no caption is drawn";
    EXPECT_EQ(records[0].text, L"Keypad locked");
    EXPECT_EQ(records[0].call, platform::TextRecord::Call::DrawText);
    // From 219 + 2 to 240 - 1, the same 18 rows that captions use.
    EXPECT_EQ(records[0].rect, (RECT{0, 221, 320, 239}));
    // DT_VCENTER works only together with DT_SINGLELINE, so here the text starts at the top of its
    // rectangle, which the ink rows checked below depend on.
    EXPECT_EQ(records[0].flags, DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    EXPECT_EQ(records[0].height, -14);
    EXPECT_EQ(records[0].textColour, fore);
    EXPECT_EQ(records[0].bkColour, 0x00FF00u);
    const auto pixels = canvas.pixels();
    EXPECT_TRUE(pixels::untouchedOutside(pixels, 320, rect, sentinel));
    // 13 letters of 8 pixels, centred along the top of the box; the ink of
    // a letter starts 2 rows down and is 10 high.
    const RECT ink = pixels::boundingBox(pixels, 320, fore);
    EXPECT_EQ(ink.top, 219);
    // Leaves out the rows down to and including the line at 219, so that only the notice's ink is
    // measured.
    std::vector<COLORREF> below(pixels.begin() + 220 * 320, pixels.end());
    // The text is 104 wide and starts at (320 - 104) / 2 = 108. The ink begins one pixel in, at
    // 109, and ends one pixel before 212.
    EXPECT_EQ(pixels::boundingBox(below, 320, fore), (RECT{109, 1 + 2, 211, 1 + 12}));
}

TEST_F(MenubarTest, DegenerateSizesDrawNoCaptions) {
    auto bar = make<ScriptMenubarElement>(R"({"Commands": )" + commands(4) + "}");
    pixels::Canvas canvas(320, 240, sentinel);
    // Three pixels shared by four keys leave no whole pixel for each, two rows leave nothing below
    // the line and its gap, and the last rectangle has no width. At most the top row may change.
    for (const RECT rect : {RECT{0, 230, 3, 240}, RECT{0, 230, 320, 232}, RECT{10, 230, 10, 240}}) {
        canvas.fill(sentinel);
        bar->draw(canvas, rect);
        EXPECT_TRUE(pixels::untouchedOutside(canvas.pixels(), 320, RECT{rect.left, rect.top, rect.right, rect.top + 1},
                                             sentinel));
    }
}

}  // namespace

namespace {

// What a change of each property asks of the layout.
TEST_F(MenubarTest, ChangesRepaintTheBarOrNothing) {
    auto bar = make<ScriptMenubarElement>(R"({"Font": {"'Bind": "F"},
        "Commands": [{"Caption": {"'Bind": "Caption"}, "Function": "PopOverlayView"}]})");
    // A new caption or a lock asks for a repaint at once, while a new font asks for nothing by
    // itself.
    const std::pair<std::function<void()>, std::vector<std::string>> cases[] = {
        {[&] { setBound(L"Caption", Ui::UiString(L"New")); }, {"invalidate"}},
        {[&] { setBound(L"KeypadFreeze", true); }, {"invalidate"}},
        {[&] { setBound(L"F", platform::LOGFONTW{}); }, {}},
    };
    for (const auto& [change, expected] : cases) {
        layout.calls.clear();
        change();
        EXPECT_EQ(layout.calls, expected);
    }
    // The lock set above changes only the drawing: the soft keys still hold their commands, with
    // the new caption.
    EXPECT_EQ(shown(*bar)[0], "New");
}

}  // namespace

namespace {

TEST_F(MenubarTest, AnIconCaptionWithoutItsIconDrawsNothing) {
    auto bar = make<ScriptMenubarElement>(R"({"Commands": [{"Icon": {"IconId": 9999}, "Function": "PopOverlayView"}]})");
    pixels::Canvas canvas(320, 21, sentinel);
    bar->draw(canvas, RECT{0, 0, 320, 21});
    EXPECT_EQ(pixels::countOf(canvas.pixels(), fore), 320u) << "the top line alone";
    // The key still runs its command although nothing is drawn for it.
    bar->handleKey(0);
    EXPECT_EQ(services.calls, std::vector<std::wstring>{L"popOverlayView"});
}

}  // namespace
