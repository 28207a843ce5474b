// The pop-up menu: moving, cancelling, choosing and opening sub-menus, the
// selection written back, the picture's geometry, scrolling and the fades.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ElementFixture.h"
#include "support/Pixels.h"
#include "ui/elements/ScriptMenuElement.h"

using namespace platform::gdi;

namespace {

using elementtest::ElementFixture;
using Ui::ScriptMenuElement;

constexpr int UP = 4, DOWN = 5, RIGHT = 7, ENTER = 8;

class MenuTest : public ElementFixture {
protected:
    // Entries "E0" ... running "SetScreen S0" ...
    static std::string entries(int count, const std::string& extra = "") {
        std::string list;
        for (int i = 0; i < count; ++i)
            list += (i ? "," : "") + std::string(R"({"Caption": "E)") + std::to_string(i) +
                    R"(", "Function": "SetScreen", "ScreenName": "S)" + std::to_string(i) + "\"}";
        return R"({"Commands": [)" + list + "]" + (extra.empty() ? "" : ", " + extra) + "}";
    }
    // One pixel row of a drawing: '#' ForeColor, '.' anything else.
    static std::string row(const pixels::Canvas& canvas, LONG left, LONG right, LONG y) {
        std::string text;
        for (LONG x = left; x < right; ++x) text += canvas.at(x, y) == fore ? '#' : '.';
        return text;
    }
};

TEST_F(MenuTest, UpAndDownWrapAndWriteTheSelectionBack) {
    auto menu = make<ScriptMenuElement>(entries(3, R"("SelectedIndex": {"'Bind": "Sel"}, "CancelCommand": "Back")"));
    EXPECT_EQ(menu->claimedKeys(), 432u);
    setBound(L"Sel", 2.0);
    EXPECT_EQ(menu->selection(), 2);

    const std::pair<int, int> moves[] = {{DOWN, 0}, {DOWN, 1}, {UP, 0}, {UP, 2}, {UP, 1}};
    for (const auto& [key, selection] : moves) {
        menu->handleKey(key);
        EXPECT_EQ(menu->selection(), selection);
        EXPECT_EQ(bound<double>(L"Sel"), selection);
    }
    // Cancel returns to the selection the menu opened with (0: "Sel" was set afterwards).
    menu->userCommand(L"Back");
    EXPECT_EQ(menu->selection(), 0);
    EXPECT_EQ(bound<double>(L"Sel"), 0.0);
    EXPECT_TRUE(services.calls.empty());
    // Left belongs to the view.
    menu->handleKey(6);
    EXPECT_EQ(menu->selection(), 0);
}

TEST_F(MenuTest, EnterRunsTheEntryThenOnOkAndNothingForASubMenuEntry) {
    auto menu = make<ScriptMenuElement>(R"({"SelectedIndex": 1, "OkCommand": "Go",
        "OnOk": {"Function": "PopOverlayView"},
        "Commands": [{"Caption": "A", "Function": "SetScreen", "ScreenName": "A"},
                     {"Caption": "B", "Function": "SetScreen", "ScreenName": "B"},
                     {"Caption": "More", "IsSubMenu": true, "Function": "PushOverlayView", "ViewName": "More"}]})");
    menu->handleKey(ENTER);
    EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"setScreen B", L"popOverlayView"}));
    services.calls.clear();
    menu->userCommand(L"Go");
    menu->userCommand(L"Nothing");
    EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"setScreen B", L"popOverlayView"}));

    services.calls.clear();
    menu->handleKey(DOWN);
    menu->handleKey(ENTER);
    EXPECT_TRUE(services.calls.empty());
    menu->handleKey(RIGHT);
    EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"pushOverlayView More new"}));

    EXPECT_EQ(scriptError([&] { make<ScriptMenuElement>(R"({"OkCommand": 3})"); }),
              "Element not present or wrong type");
}

TEST_F(MenuTest, RightOpensTheSubMenuBesideTheSelectedRow) {
    const std::string pushSub = R"("OnSubMenu": {"Function": "PushOverlayView", "ViewName": "Sub"})";
    struct Case {
        POINT origin;
        Ui::MenuLocation expected;
    };
    // Entries "E0".."E3" with the arrow: 14 + 17 + 4 = 35 wide, so the menu is 51.
    const Case cases[] = {
        {{10, 50}, {10 + 51 - 2, 50 + 42 + 2, Ui::MENU_LEFT_AT_X | Ui::MENU_TOP_AT_Y}},
        // The row's centre right of the screen's middle: it opens to the left.
        {{150, 50}, {150 + 2, 50 + 42 + 2, Ui::MENU_RIGHT_AT_X | Ui::MENU_TOP_AT_Y}},
    };
    for (const Case& c : cases) {
        auto menu = make<ScriptMenuElement>(entries(4, R"("SelectedIndex": 2, )" + pushSub));
        EXPECT_EQ(menu->contentSize(), (SIZE{51, 88}));
        layout.origin = c.origin;
        services.calls.clear();
        menu->handleKey(RIGHT);
        EXPECT_EQ(services.menuPlace, c.expected);
        EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"pushOverlayView Sub new"}));
    }

    // Scrolled by 30: the location follows the row on the screen.
    auto menu = make<ScriptMenuElement>(entries(10, R"("SelectedIndex": 5, )" + pushSub));
    layout.origin = {0, 0};
    pixels::Canvas canvas(100, 60);
    menu->draw(canvas, RECT{0, 0, 51, 60});
    menu->handleKey(RIGHT);
    EXPECT_EQ(services.menuPlace.y, 105 + 2 - menu->scrollOffset(60));

    // Without a sub-menu anywhere Right does nothing.
    auto plain = make<ScriptMenuElement>(entries(2));
    services.calls.clear();
    services.menuPlace = {};
    plain->handleKey(RIGHT);
    EXPECT_TRUE(services.calls.empty());
    EXPECT_EQ(services.menuPlace, Ui::MenuLocation{});
}

TEST_F(MenuTest, RowsFrameAndSelectionBarAreWhereTheGeometrySays) {
    auto menu = make<ScriptMenuElement>(R"({"SelectedIndex": 1, "Commands": [
        {"Caption": "AAAA", "Function": "PopOverlayView"},
        {"Caption": "B", "Function": "PopOverlayView"},
        {"Caption": "CC", "Function": "PopOverlayView"}]})");
    // The widest caption is 28; 16 more; rows of 21 and 2 above and below.
    ASSERT_EQ(menu->contentSize(), (SIZE{44, 67}));
    EXPECT_EQ(menu->preferredSize(nullptr, 320, 219), (SIZE{44, 67}));
    EXPECT_EQ(menu->preferredSize(nullptr, 320, 50), (SIZE{44, 50}));

    pixels::Canvas canvas(100, 120, sentinel);
    const RECT rect{10, 20, 54, 87};
    menu->draw(canvas, rect);
    const auto pixels = canvas.pixels();
    EXPECT_TRUE(pixels::untouchedOutside(pixels, 100, rect, sentinel));
    // The bar {2, 23, 42, 44} in ForeColor with "B" (5 x 9 of ink at 9, 30)
    // cut out; a frame around it all, and the other captions' ink.
    for (LONG y = 23; y < 44; ++y) {
        EXPECT_EQ(canvas.at(10 + 1, 20 + y), sentinel);
        EXPECT_EQ(canvas.at(10 + 2, 20 + y), fore);
        EXPECT_EQ(canvas.at(10 + 41, 20 + y), fore);
        EXPECT_EQ(canvas.at(10 + 42, 20 + y), sentinel);
    }
    EXPECT_EQ(row(canvas, 10, 54, 20 + 22), "#" + std::string(42, '.') + "#");
    EXPECT_EQ(row(canvas, 10, 54, 20 + 44), "#" + std::string(42, '.') + "#");
    EXPECT_EQ(canvas.at(10 + 9, 20 + 30), sentinel);
    EXPECT_EQ(canvas.at(10 + 9, 20 + 30 - 21), fore) << "the caption above the bar is ink";
    const std::size_t frame = 2 * 44 + 2 * 65, bar = 40 * 21 - 45, captions = 4 * 45 + 2 * 45;
    EXPECT_EQ(pixels::countOf(pixels, fore), frame + bar + captions);
}

TEST_F(MenuTest, ATallMenuScrollsWithTheSelectionInTheMiddleAndFadesAtHiddenEnds) {
    struct Case {
        int selection;
        int offset;
        std::string topRow;     // row 1 of the drawing, 8 pixels from x = 64
        std::string bottomRow;  // row 93
    };
    const Case cases[] = {
        {0, 0, "........", ".......#"},
        {5, 67, "#.###.##", ".......#"},
        {9, 114, "#.###.##", "########"},  // the bar, no fade
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selection " << c.selection);
        auto menu = make<ScriptMenuElement>(entries(10, R"("Fit": "MMMMMMMMMMMM", "SelectedIndex": )" +
                                                            std::to_string(c.selection)));
        ASSERT_EQ(menu->contentSize(), (SIZE{121, 214}));
        EXPECT_EQ(menu->scrollOffset(100), c.offset);
        pixels::Canvas canvas(121, 100, sentinel);
        menu->draw(canvas, RECT{0, 0, 121, 100});
        EXPECT_EQ(row(canvas, 64, 72, 1), c.topRow);
        EXPECT_EQ(row(canvas, 64, 72, 93), c.bottomRow);
    }
}

TEST_F(MenuTest, EmptyMenusAndSelectionsOutsideTheEntriesAreHarmless) {
    auto empty = make<ScriptMenuElement>(R"({"Commands": [], "SelectedIndex": 3, "OnSubMenu": {"Function": "PopOverlayView"}})");
    for (int key : {UP, DOWN, RIGHT, ENTER}) empty->handleKey(key);
    EXPECT_TRUE(services.calls.empty());
    pixels::Canvas canvas(320, 240, sentinel);
    empty->draw(canvas, RECT{0, 0, 320, 240});
    empty->draw(canvas, RECT{5, 5, 5, 5});
    auto absent = make<ScriptMenuElement>("{}");
    absent->handleKey(DOWN);

    auto menu = make<ScriptMenuElement>(entries(3, R"("SelectedIndex": {"'Bind": "Sel"})"));
    setBound(L"Sel", 7.0);
    EXPECT_EQ(menu->selection(), 2);
    menu->handleKey(ENTER);
    EXPECT_EQ(services.calls.back(), L"setScreen S2");
    setBound(L"Sel", std::nan(""));
    EXPECT_EQ(menu->selection(), 0);
    setBound(L"Sel", -4.0);
    EXPECT_EQ(menu->selection(), 0);
    menu->handleKey(UP);
    EXPECT_EQ(menu->selection(), 2);
}

TEST_F(MenuTest, FitWidensTheMenuAndChangesRepaintOrRearrangeIt) {
    auto menu = make<ScriptMenuElement>(R"({"Fit": "MMMM", "SelectedIndex": {"'Bind": "Sel"},
        "Commands": {"'Bind": "Entries"}})");
    EXPECT_EQ(menu->contentSize(), (SIZE{28 + 17 + 4 + 16, 4}));

    setBound(L"Sel", 0.0);
    EXPECT_EQ(layout.calls, std::vector<std::string>{"invalidate"});
    layout.calls.clear();
    Ui::ScriptValueVector<Ui::ScriptCommand> list;
    list.push_back(Ui::ScriptCommand(L"A", [] {}));
    setBound(L"Entries", list);
    EXPECT_EQ(layout.calls, (std::vector<std::string>{"relayout", "invalidate"}));
    EXPECT_EQ(menu->contentSize(), (SIZE{65, 25}));
}

}  // namespace

namespace {

// What a change of each property asks of the layout; the picture follows
// Font, Fit and OnSubMenu only at its next rebuild.
TEST_F(MenuTest, ChangesRebuildTheMenuOrWaitForTheNextRebuild) {
    auto menu = make<ScriptMenuElement>(R"({"Font": {"'Bind": "F"}, "Fit": {"'Bind": "Fit"}, "SelectedIndex": {"'Bind": "Sel"},
        "Commands": [{"Caption": {"'Bind": "Caption"}, "Function": "PopOverlayView"}, {"Caption": "B", "Function": "PopOverlayView"}]})");
    const SIZE before = menu->contentSize();
    const std::pair<std::function<void()>, std::vector<std::string>> cases[] = {
        {[&] { setBound(L"Fit", Ui::UiString(L"MMMMMMMMMM")); }, {}},
        {[&] { setBound(L"F", platform::LOGFONTW{}); }, {}},
        {[&] { setBound(L"Sel", 1.0); }, {"relayout", "invalidate"}},  // the rebuild takes the new Fit
        {[&] { setBound(L"Caption", Ui::UiString(L"A")); }, {"invalidate"}},
    };
    for (const auto& [change, expected] : cases) {
        layout.calls.clear();
        change();
        EXPECT_EQ(layout.calls, expected);
    }
    EXPECT_GT(menu->contentSize().cx, before.cx);
}

}  // namespace

namespace {

TEST_F(MenuTest, AnIconCaptionWithoutItsIconTakesNoRoomAndDrawsNothing) {
    auto menu = make<ScriptMenuElement>(R"({"Commands": [{"Icon": {"IconId": 9999}, "Function": "PopOverlayView"},
                                                        {"Icon": {"IconId": 128}, "Function": "PopOverlayView"}]})");
    EXPECT_EQ(menu->contentSize(), (SIZE{21 + 16, 46}));
    pixels::Canvas canvas(100, 100, sentinel);
    menu->draw(canvas, RECT{0, 0, 37, 46});
    // The bar over the first row has nothing cut out of it.
    for (LONG y = 2; y < 23; ++y)
        for (LONG x = 2; x < 35; ++x) ASSERT_EQ(canvas.at(x, y), fore) << x << "," << y;
}

}  // namespace

namespace {

TEST_F(MenuTest, TheSelectedRowTakesItsOwnColoursAndIsInvertedWithoutThem) {
    constexpr COLORREF BAR = 0xC85A00, TEXT = 0x00FFFF, WHITE = 0xFFFFFF;
    const std::string bar = R"("SelectedBackColor": {"R": 0, "G": 90, "B": 200})";
    const std::string text = R"("SelectedForeColor": {"R": 255, "G": 255, "B": 0})";
    struct Case {
        std::string colours;
        COLORREF bar;  // the bar around the caption
        COLORREF ink;  // the caption "B" on it
    };
    // Without a colour the bar is ForeColor with the caption cut out of it,
    // showing what lies below; with only one the other is the view's.
    const Case cases[] = {{"", fore, sentinel}, {bar + ", " + text, BAR, TEXT}, {bar, BAR, WHITE}, {text, fore, TEXT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        auto menu = make<ScriptMenuElement>(R"({"SelectedIndex": 1, )" + c.colours + (c.colours.empty() ? "" : ", ") +
                                            R"("Commands": [{"Caption": "AAAA", "Function": "PopOverlayView"},
            {"Caption": "B", "Function": "PopOverlayView"}, {"Caption": "CC", "Function": "PopOverlayView"}]})");
        pixels::Canvas canvas(100, 120, sentinel);
        const RECT rect{10, 20, 54, 87};
        menu->draw(canvas, rect);
        const auto p = canvas.pixels();
        EXPECT_TRUE(pixels::untouchedOutside(p, 100, rect, sentinel));
        // The bar {2, 23, 42, 44}, 40 x 21, less the 45 pixels of "B"'s ink at (9, 30).
        std::size_t barPixels = 0, inkPixels = 0;
        for (LONG y = 23; y < 44; ++y)
            for (LONG x = 2; x < 42; ++x) {
                barPixels += canvas.at(10 + x, 20 + y) == c.bar;
                inkPixels += canvas.at(10 + x, 20 + y) == c.ink;
            }
        EXPECT_EQ(barPixels, 40u * 21 - 45);
        EXPECT_EQ(inkPixels, 45u);
        EXPECT_EQ(canvas.at(10 + 9, 20 + 30), c.ink);
        // The frame and the other captions stay in ForeColor.
        const std::size_t frame = 2 * 44 + 2 * 65, captions = 4 * 45 + 2 * 45;
        EXPECT_EQ(pixels::countOf(p, fore), frame + captions + (c.bar == fore ? barPixels : 0));
    }

    // Scrolled: the coloured bar is where the row is shown, not where it is in the whole list.
    auto menu = make<ScriptMenuElement>(entries(10, R"("Fit": "MMMMMMMMMMMM", "SelectedIndex": 5, )" + bar));
    ASSERT_EQ(menu->scrollOffset(100), 67);
    pixels::Canvas canvas(121, 100, sentinel);
    menu->draw(canvas, RECT{0, 0, 121, 100});
    EXPECT_EQ(pixels::boundingBox(canvas.pixels(), 121, BAR), (RECT{2, 2 + 105 - 67, 119, 2 + 126 - 67}));
}

}  // namespace
