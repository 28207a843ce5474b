// Where the layout puts its entries: edges, margins, "Of", alignments,
// groups, moves, located unions, menu anchors of pop-up views, collapse.

#include <gtest/gtest.h>

#include "LayoutFixture.h"
#include "ui/elements/ScriptGuiElement.h"

using namespace platform::gdi;

namespace {

// Each test gives the fixture a space and JSON text, lets it build a layout, then compares integer
// rectangles. The fixture holds the document, the bound values, the key log, the layout and
// `area`. `area` goes in as the space on offer and comes out as the rectangle the view took, so it
// must be set again before each build.
class PlacementTest : public uitest::LayoutFixture {};

// One row of the placement table: a layout built in `space`, and the rectangle expected for one of
// its entries.
struct PlacementCase {
    const char* what;
    RECT space;
    // JSON text spliced in unquoted as the value of "Layout". It is usually an array, but an
    // object that names a template works too, as the last row shows.
    const char* entries;
    // Full path of the entry to check: "::" starts at the top level and ":" steps into a group, so
    // "::G:a" is member a of group G.
    const wchar_t* path;
    // Left, top, right, bottom in the coordinates of `space`; the width is right minus left.
    RECT expected;
};

constexpr RECT SCREEN{0, 0, 320, 240};
// The limit comes from the parser's own constant, so the clamping rows follow it if it changes. A
// left margin of 1e300 puts a 30 wide entry at FAR_AWAY..FAR_AWAY + 30, while the same right
// margin is subtracted from 320.
constexpr LONG FAR_AWAY = Ui::ScriptLayoutParsing::maxCoordinate;
// Members at 10..30 and 40..60 of a group aligned right.
constexpr const char* RIGHT_GROUP = R"([{"Name": "G", "HAlign": "Right", "Group": [
           {"Name": "a", "Type": "Stub", "Width": 20, "Height": 10, "Left": {"At": "Left", "Margin": 10}, "Top": {"At": "Top"}},
           {"Name": "b", "Type": "Stub", "Width": 20, "Height": 10, "Left": {"At": "Left", "Margin": 40}, "Top": {"At": "Top"}}]}])";

// Margins push inward: a left margin is added and a right one subtracted, so "ending left of
// another record" gives 100 - 3 = 97 as right edge and 97 - 20 = 77 as left. Centring 4 in 7
// leaves 3 over, and half of that truncates to 1, giving 1..5. RIGHT_GROUP's members span 10..60,
// so the group is 50 wide and sits at 270..320. Both members shift by 260, which puts a at 270 and
// b at 300 and keeps the gap of 10 between them.
const PlacementCase placementCases[] = {
    {"nothing given fills the space, whatever the size", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 50, "Height": 20}])", L"::X", {0, 0, 320, 240}},
    {"a left margin, aligned left by default", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 50, "Left": {"At": "Left", "Margin": 4}}])", L"::X", {4, 0, 54, 240}},
    {"both edges fill", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 50, "Left": {"At": "Left"}, "Right": {"At": "Right"}}])", L"::X",
     {0, 0, 320, 240}},
    {"centred, halves truncated", RECT{0, 0, 7, 240},
     R"([{"Name": "X", "Type": "Stub", "Width": 4, "HAlign": "Center"}])", L"::X", {1, 0, 5, 240}},
    {"below another record", SCREEN,
     R"([{"Name": "Title", "Type": "Stub", "Height": 20, "Top": {"At": "Top"}},
         {"Name": "X", "Type": "Stub", "Height": 10, "Top": {"At": "Bottom", "Of": "Title", "Margin": 2}}])",
     L"::X", {0, 22, 320, 32}},
    {"ending left of another record", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 50, "Left": {"At": "Left", "Margin": 100}},
         {"Name": "Y", "Type": "Stub", "Width": 20, "Right": {"At": "Left", "Of": "X", "Margin": 3}}])",
     L"::Y", {77, 0, 97, 240}},
    {"a right margin, aligned right by default", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 30, "Right": {"At": "Right", "Margin": 10}}])", L"::X",
     {280, 0, 310, 240}},
    {"a bottom margin, aligned to the bottom by default", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Height": 20, "Bottom": {"At": "Bottom", "Margin": 5}}])", L"::X",
     {0, 215, 320, 235}},
    {"centred vertically", SCREEN, R"([{"Name": "X", "Type": "Stub", "Height": 40, "VAlign": "Center"}])", L"::X",
     {0, 100, 320, 140}},
    {"an alignment inside both edges", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 30, "HAlign": "Right",
          "Left": {"At": "Left", "Margin": 10}, "Right": {"At": "Right", "Margin": 10}}])",
     L"::X", {280, 0, 310, 240}},
    {"a left edge at the right of the space", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 30, "Left": {"At": "Right", "Margin": -40}}])", L"::X",
     {280, 0, 310, 240}},
    {"a margin that is no number counts as none", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 30, "Left": {"At": "Left", "Margin": "7"}}])", L"::X",
     {0, 0, 30, 240}},
    {"a margin is truncated toward zero", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 30, "Left": {"At": "Left", "Margin": -2.9}}])", L"::X",
     {-2, 0, 28, 240}},
    // Left at the right edge of the space: no width left, so hidden.
    {"an \"Of\" that is no string counts as none", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 30, "Left": {"At": "Right", "Of": 5}}])", L"::X", {320, 0, 320, 240}},
    {"a huge margin is clamped", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 30, "Left": {"At": "Left", "Margin": 1e300}}])", L"::X",
     {FAR_AWAY, 0, FAR_AWAY + 30, 240}},
    {"a huge negative margin is clamped", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 30, "Right": {"At": "Right", "Margin": 1e300}}])", L"::X",
     {320 - FAR_AWAY - 30, 0, 320 - FAR_AWAY, 240}},
    {"a nearer name is found first", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 10, "Left": {"At": "Left", "Margin": 200}},
         {"Name": "G", "Group": [
           {"Name": "X", "Type": "Stub", "Width": 10, "Left": {"At": "Left", "Margin": 50}},
           {"Name": "Near", "Type": "Stub", "Width": 5, "Left": {"At": "Right", "Of": "X"}},
           {"Name": "Far", "Type": "Stub", "Width": 5, "Left": {"At": "Right", "Of": "::X"}}]}])",
     L"::G:Near", {60, 0, 65, 240}},
    {"a full path reaches the top level", SCREEN,
     R"([{"Name": "X", "Type": "Stub", "Width": 10, "Left": {"At": "Left", "Margin": 200}},
         {"Name": "G", "Group": [
           {"Name": "X", "Type": "Stub", "Width": 10, "Left": {"At": "Left", "Margin": 50}},
           {"Name": "Far", "Type": "Stub", "Width": 5, "Left": {"At": "Right", "Of": "::X"}}]}])",
     L"::G:Far", {210, 0, 215, 240}},
    {"a group aligned right keeps its members' arrangement", SCREEN,
     RIGHT_GROUP,
     L"::G", {270, 0, 320, 240}},
    {"... its first member", SCREEN,
     RIGHT_GROUP,
     L"::G:a", {270, 0, 290, 10}},
    {"... its second member", SCREEN,
     RIGHT_GROUP,
     L"::G:b", {300, 0, 320, 10}},
    {"a group sized by its members starts them at its own top-left", SCREEN,
     R"([{"Name": "G", "Left": {"At": "Left", "Margin": 100}, "Top": {"At": "Top", "Margin": 50}, "Group": [
           {"Name": "a", "Type": "Stub", "Width": 20, "Height": 10, "Left": {"At": "Left", "Margin": 5}, "Top": {"At": "Top", "Margin": 5}}]}])",
     L"::G:a", {100, 50, 120, 60}},
    {"a member moved inside an aligned group is shifted with it once", SCREEN,
     R"([{"Name": "G", "HAlign": "Right", "Group": [
           {"Name": "a", "Type": "Stub", "Width": 20, "Height": 10, "Left": {"At": "Left", "Margin": 10}, "Top": {"At": "Top"}},
           {"Move": "a", "Left": {"At": "Left", "Margin": 40}, "Top": {"At": "Top"}}]}])",
     L"::G:a", {300, 0, 320, 10}},
    {"a move places a sibling again, with its size", SCREEN,
     R"([{"Name": "A", "Type": "Stub", "Width": 10, "Left": {"At": "Left"}},
         {"Move": "A", "Left": {"At": "Left", "Margin": 30}}])",
     L"::A", {30, 0, 40, 240}},
    {"a moved group takes its members along", SCREEN,
     R"([{"Name": "G", "Left": {"At": "Left"}, "Group": [
           {"Name": "a", "Type": "Stub", "Width": 10, "Left": {"At": "Left"}}]},
         {"Move": "G", "Right": {"At": "Right"}}])",
     L"::G:a", {310, 0, 320, 240}},
    {"a located union", SCREEN,
     R"([{"Name": "A", "Type": "Stub", "Width": 10, "Height": 10, "Left": {"At": "Left"}, "Top": {"At": "Top"}},
         {"Name": "B", "Type": "Stub", "Width": 10, "Height": 10, "Left": {"At": "Left", "Margin": 50}, "Top": {"At": "Top", "Margin": 30}},
         {"Name": "L", "Locate": ["A", "B"]}])",
     L"::L", {0, 0, 60, 40}},
    {"below a located union", SCREEN,
     R"([{"Name": "A", "Type": "Stub", "Width": 10, "Height": 10, "Left": {"At": "Left"}, "Top": {"At": "Top"}},
         {"Name": "B", "Type": "Stub", "Width": 10, "Height": 10, "Left": {"At": "Left", "Margin": 50}, "Top": {"At": "Top", "Margin": 30}},
         {"Name": "L", "Locate": ["A", "::B"]},
         {"Name": "C", "Type": "Stub", "Height": 5, "Top": {"At": "Bottom", "Of": "L"}}])",
     L"::C", {0, 40, 320, 45}},
    {"lists may come from templates", SCREEN,
     R"({"'Template": "Entries"})", L"::T", {0, 0, 12, 240}},
};

// Builds a fresh document and layout for every row, so no row depends on the one before it.
TEST_F(PlacementTest, EdgesMarginsAlignmentsGroupsMovesAndLocatedUnions) {
    for (const PlacementCase& c : placementCases) {
        // Names the row in a failure message, since all rows share the same expectation line.
        SCOPED_TRACE(c.what);
        const std::string view = std::string(R"({"Layout": )") + c.entries + "}";
        // The old layout was built from references into the previous document, so it is dropped
        // before the next document is loaded.
        layout.reset();
        // Every document carries the "Entries" template, though only the last row names it. The
        // other rows are unaffected by its presence.
        const Ui::ScriptRef root = loadDocument(
            R"({"Templates": {"Entries": [{"Name": "T", "Type": "Stub", "Width": 12, "Left": {"At": "Left"}}]},
                "View": )" + view + "}");
        // The previous layout wrote its result into `area`, so the row's space has to be put back
        // first.
        area = c.space;
        // No menu location is passed, as no row aligns anything to "Menu".
        layout = std::make_unique<Ui::ScriptLayout>(root[L"View"], root[L"View"][L"Layout"], context, area, false,
                                                    std::nullopt);
        EXPECT_EQ(rectOf(c.path), c.expected);
    }
}

// The panel shrinks to what its entries cover. Bar spans 0..320 by 0..21 and Dot 2..6 by 30..34,
// so the union ends at row 34 instead of 240.
TEST_F(PlacementTest, TheMenuPanelBecomesTheUnionOfItsEntries) {
    entries(R"([{"Name": "Bar", "Type": "Stub", "Height": 21, "Top": {"At": "Top"}},
                {"Name": "Dot", "Type": "Stub", "Width": 4, "Height": 4, "Left": {"At": "Left", "Margin": 2},
                 "Top": {"At": "Top", "Margin": 30}}])");
    EXPECT_EQ(area, (RECT{0, 0, 320, 34}));
    // With no entries there is nothing to unite: the area becomes the zero rectangle, not the
    // whole space.
    entries("[]");
    EXPECT_EQ(area, (RECT{0, 0, 0, 0}));
    EXPECT_TRUE(layout->items().empty());
}

// One anchor for a pop-up view and the window rectangle that must result from it.
struct MenuCase {
    // The point x, y and the flags that say which edge of the view is put on it. Without an X
    // flag, x has no effect.
    Ui::MenuLocation location;
    // The window is pushed back inside this rectangle when the anchor would put it partly outside.
    RECT space;
    RECT expected;
};

// The anchor proposes a position and the space then corrects it. When the view is larger than the
// space, the left edge takes precedence over the right.
TEST_F(PlacementTest, PopUpViewsSitAtTheMenuLocationInsideTheirSpace) {
    // In the first case the left edge at 300 would end a 60 wide view at 360, so it moves back to
    // 260..320. In the second the bottom at 10 would start a 40 high view at -30, so it moves down
    // to 0..40, and with no X flag it sits at the left. The third fits as it is: right edge 100
    // gives 40..100, bottom 200 gives 160..200. In the fourth the bottom at 220 is pulled up to
    // 219.
    const MenuCase cases[] = {
        {{300, 10, Ui::MENU_LEFT_AT_X | Ui::MENU_TOP_AT_Y}, {0, 0, 320, 219}, {260, 10, 320, 50}},
        {{300, 10, Ui::MENU_BOTTOM_AT_Y}, {0, 0, 320, 219}, {0, 0, 60, 40}},
        {{100, 200, Ui::MENU_RIGHT_AT_X | Ui::MENU_BOTTOM_AT_Y}, {0, 0, 320, 219}, {40, 160, 100, 200}},
        // The soft-key bar's anchor of its first key, one line below the space.
        {{0, 220, Ui::MENU_LEFT_AT_X | Ui::MENU_BOTTOM_AT_Y}, {0, 0, 320, 219}, {0, 179, 60, 219}},
        {{-50, 0, Ui::MENU_LEFT_AT_X | Ui::MENU_TOP_AT_Y}, {0, 0, 320, 219}, {0, 0, 60, 40}},
        // Wider than the space: it starts at the left and reaches past the right.
        {{0, 0, Ui::MENU_RIGHT_AT_X | Ui::MENU_TOP_AT_Y}, {0, 0, 50, 219}, {0, 0, 60, 40}},
    };
    // The only entry is 60 by 40 at the top-left, which fixes the size of the window in every
    // case.
    const std::string view = R"({"HAlign": "Menu", "VAlign": "Menu",
        "Layout": [{"Name": "M", "Type": "Stub", "Width": 60, "Height": 40, "Left": {"At": "Left"}, "Top": {"At": "Top"}}]})";
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.location.flags << " at " << c.location.x << ","
                                        << c.location.y);
        build(view, true, c.space, c.location);
        // `area` is the window in the coordinates of the space, while the entry's rectangle below
        // does not move with the anchor.
        EXPECT_EQ(area, c.expected);
        // Entries are placed in the view's own frame, whose origin is its window's.
        EXPECT_EQ(rectOf(L"::M"), (RECT{0, 0, 60, 40}));
    }
}

// A view with edges of its own takes its size from its entries and its position from those edges.
// One without them keeps the whole space.
TEST_F(PlacementTest, APositionedViewIsPlacedLikeAnEntry) {
    build(R"({"Right": {"At": "Right", "Margin": 10}, "Top": {"At": "Top", "Margin": 20},
              "Layout": [{"Name": "A", "Type": "Stub", "Width": 30, "Height": 15, "Left": {"At": "Left"},
                          "Top": {"At": "Top"}}]})",
          true, RECT{0, 0, 320, 219});
    // The right edge is 320 - 10 = 310 and the entry is 30 wide, so the left is 280. The top
    // margin of 20 and a height of 15 give 20..35.
    EXPECT_EQ(area, (RECT{280, 20, 310, 35}));
    // The view's own margins move its window, not its entries inside it:
    // moved by the space's top-left, A would lie 20 rows below its window.
    EXPECT_EQ(rectOf(L"::A"), (RECT{0, 0, 30, 15}));
    // The item list must agree with the entry's placed rectangle, as both are in the window's
    // frame here.
    EXPECT_EQ(layout->items().at(0).rect, (RECT{0, 0, 30, 15}));

    build(R"({"Layout": [{"Name": "A", "Type": "Stub", "Height": 15, "Bottom": {"At": "Bottom"}}]})", true,
          RECT{0, 0, 320, 219});
    // Unlike the menu panel, this pop-up does not shrink to its entry, which covers only 15 rows.
    EXPECT_EQ(area, (RECT{0, 0, 320, 219}));
    // The bottom edge refers to the full space: 219 - 15 = 204.
    EXPECT_EQ(rectOf(L"::A"), (RECT{0, 204, 320, 219}));
}

// Collapsing works through a bound value, so one group can be hidden and shown again while the
// layout lives. Elements stay in place as objects, and only their rectangles and visibility
// change.
TEST_F(PlacementTest, ACollapsedGroupHidesItsMembersAndTheirKeys) {
    build(R"({"Layout": [
        {"Name": "G", "IsCollapsed": {"'Bind": "Hide"}, "Group": [
          {"Name": "a", "Type": "Stub", "Claims": 256, "Width": 10, "Height": 10,
           "Left": {"At": "Left", "Margin": 5}, "Top": {"At": "Top", "Margin": 5}}]},
        {"Name": "H", "IsHCollapsed": true, "Group": [{"Name": "b", "Type": "Stub", "Height": 10, "Top": {"At": "Top"}}]}]})");
    // This reference is used across both relayouts below, which is valid only because a relayout
    // keeps the elements it has.
    Ui::ScriptGuiElement& a = elementAt(L"::G:a");
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(rectOf(L"::G:a"), (RECT{5, 5, 15, 15}));
    // Collapsed in width only: still its height, but hidden.
    EXPECT_FALSE(elementAt(L"::H:b").isVisible());
    EXPECT_EQ(rectOf(L"::H:b"), (RECT{0, 0, 0, 10}));

    // While a is visible the key reaches it and is logged; this is the baseline for the same key
    // after the collapse.
    layout->handleKey(Ui::KEY_ENTER);
    EXPECT_EQ(log.events, std::vector<std::wstring>{L"a key 8"});
    // Emptied so that the later check sees only events from after the collapse.
    log.clear();

    // Changing the bound value only records a request. The layout moves nothing until
    // relayoutIfRequested, which also clears the request.
    setBound(L"Hide", true);
    EXPECT_TRUE(layout->relayoutRequested());
    EXPECT_TRUE(a.isVisible()) << "nothing moves before the relayout";
    layout->relayoutIfRequested();
    EXPECT_FALSE(layout->relayoutRequested());
    EXPECT_FALSE(a.isVisible());
    // Only the size is checked, as the position of a collapsed member is left open.
    EXPECT_EQ(platform::width(rectOf(L"::G:a")), 0);
    EXPECT_EQ(platform::height(rectOf(L"::G:a")), 0);
    // The item's rectangle must follow the collapse as well, not just the placement of the entry.
    EXPECT_EQ(layout->elementRect(&a), rectOf(L"::G:a"));
    // A hidden element must get no keys, even though it still exists.
    layout->handleKey(Ui::KEY_ENTER);
    EXPECT_TRUE(log.events.empty());

    // Expanding must restore exactly the rectangle from before, so the collapse may not overwrite
    // the entry's own margins and size.
    setBound(L"Hide", false);
    layout->relayoutIfRequested();
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(rectOf(L"::G:a"), (RECT{5, 5, 15, 15}));
}

// Every arrangement puts the entries in their window's frame, not only the
// first: a window stays where and as large as it was made.
TEST_F(PlacementTest, EntriesStayInTheirWindowsFrameWhenPlacedAgain) {
    // A centred pop-up whose group is collapsed: its window is the 34 x 14
    // of the text aligned right, which the space would put at 286..320.
    setBound(L"Hide", true);
    // "Hide" is already true here, so the very first arrangement is the collapsed one and G adds
    // nothing to the window's size.
    build(R"({"HAlign": "Center", "VAlign": "Center", "Layout": [
        {"Name": "G", "IsCollapsed": {"'Bind": "Hide"}, "Right": {"At": "Right"}, "Top": {"At": "Top"}, "Group": [
          {"Name": "a", "Type": "Stub", "Width": 40, "Height": 14, "Left": {"At": "Left"}, "Top": {"At": "Top"}}]},
        {"Name": "T", "Type": "Stub", "Width": 34, "Height": 14, "Right": {"At": "Right"}, "Top": {"At": "Top"}}]})",
          true, RECT{0, 0, 320, 219});
    // Centring 34 by 14 in 320 by 219 leaves 286 and 205 over. Halved and truncated, these give
    // 143 and 102 as the top-left.
    EXPECT_EQ(area, (RECT{143, 102, 177, 116}));
    Ui::ScriptGuiElement& text = elementAt(L"::T");
    EXPECT_EQ(layout->elementRect(&text), (RECT{0, 0, 34, 14}));
    // Called directly, so the arrangement runs again although no bound value has changed.
    layout->relayout();
    EXPECT_EQ(rectOf(L"::T"), (RECT{0, 0, 34, 14}));
    EXPECT_EQ(layout->elementRect(&text), (RECT{0, 0, 34, 14}));

    // A menu panel along the bottom of its space: its window begins where
    // its entries do, and their items are in that window's frame.
    entries(R"([{"Name": "Bar", "Type": "Stub", "Height": 21, "Bottom": {"At": "Bottom"}},
                {"Name": "Dot", "Type": "Stub", "Width": 4, "Height": 4, "Left": {"At": "Left", "Margin": 2},
                 "Bottom": {"At": "Bottom", "Margin": 30}}])");
    // Bar lies at 219..240. Dot ends 30 above the bottom, at 206..210, so the union starts at row
    // 206.
    EXPECT_EQ(area, (RECT{0, 206, 320, 240}));
    Ui::ScriptGuiElement& bar = elementAt(L"::Bar");
    // Item rectangles are relative to the window: 219 - 206 = 13 and 240 - 206 = 34.
    EXPECT_EQ(layout->elementRect(&bar), (RECT{0, 13, 320, 34}));
    layout->relayout();
    EXPECT_EQ(layout->elementRect(&bar), (RECT{0, 13, 320, 34}));
    // Dot's top row is the window's first row, so it starts at 0, while its left margin of 2
    // remains because Bar makes the window begin at column 0.
    EXPECT_EQ(layout->elementRect(&elementAt(L"::Dot")), (RECT{2, 0, 6, 4}));
}

// B hangs on A's right edge, so a new width for A has to reach B through the "Of" reference when
// sizes are measured again.
TEST_F(PlacementTest, ARelayoutMeasuresAgainAndMovesTheItems) {
    setBound(L"W", 20.0);
    entries(R"([{"Name": "A", "Type": "Stub", "Width": {"'Bind": "W"}, "Left": {"At": "Left"}},
                {"Name": "B", "Type": "Stub", "Width": 10, "Left": {"At": "Right", "Of": "A"}}])");
    // The pointer is kept to show later that the relayout moved this same element.
    Ui::ScriptGuiElement* b = layout->element(L"::B");
    EXPECT_EQ(rectOf(L"::B"), (RECT{20, 0, 30, 240}));

    setBound(L"W", 40.0);
    EXPECT_EQ(layout->elementRect(b), (RECT{20, 0, 30, 240})) << "requests wait for relayoutIfRequested";
    layout->relayoutIfRequested();
    EXPECT_EQ(layout->element(L"::B"), b) << "nothing is created again";
    // A is now 40 wide, so B moves from 20..30 to 40..50 with its own width unchanged.
    EXPECT_EQ(layout->elementRect(b), (RECT{40, 0, 50, 240}));
    // A relayout updates the two items in place; adding them again would give four.
    EXPECT_EQ(layout->items().size(), 2u);
}

}  // namespace
