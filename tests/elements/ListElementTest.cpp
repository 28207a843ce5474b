// The List: its keys over columns of rows, the selection written back and
// set by the screen, the columns scrolled sideways, the cells drawn and
// clipped, and an empty list that does nothing.

#include <gtest/gtest.h>

#include <string>

#include "ElementFixture.h"
#include "support/Pixels.h"
#include "ui/elements/ScriptListElement.h"

namespace {

using elementtest::ElementFixture;
using Ui::ScriptListElement;
using platform::LONG;
using platform::RECT;

constexpr int UP = 4, DOWN = 5, LEFT = 6, RIGHT = 7, ENTER = 8;
// The box font at an em of 10: rows of 11 pixels, 6 pixels a character.
constexpr int ROW = 11, CHAR = 6, ICON = 6;

class ListTest : public ElementFixture {
protected:
    // Items "I0" ... with "SelectedIndex" bound to "Sel".
    std::unique_ptr<ScriptListElement> list(int count, const std::string& extra = "") {
        std::string items;
        for (int i = 0; i < count; ++i) items += (i ? ", " : "") + std::string("\"I") + std::to_string(i) + "\"";
        return make<ScriptListElement>(R"({"Font": {"Height": 10}, "SelectedIndex": {"'Bind": "Sel"},
            "OnOk": {"Function": "SetScreen", "ScreenName": "Open"}, "Items": [)" +
                                       items + "]" + (extra.empty() ? "" : ", " + extra) + "}");
    }
    void drawInto(ScriptListElement& element, const RECT& rect) { element.drawBackground(canvas.dc(), rect); }
    bool anyOf(platform::COLORREF colour, const RECT& area) const {
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x)
                if (canvas.at(x, y) == colour) return true;
        return false;
    }
    // The cell of a visible column j and row i is filled in this colour.
    platform::COLORREF cellColour(int j, int i, int itemChars = 2) const {
        const int column = itemChars * CHAR + ScriptListElement::CELL_PADDING;
        return canvas.at(ICON + j * column + 1, i * ROW + 1);
    }
};

TEST_F(ListTest, ArrowsOverSevenItemsInThreeRows) {
    auto element = list(7);
    EXPECT_EQ(element->claimedKeys(), 496u);
    element->measure(canvas.dc(), 320, 3 * ROW);
    ASSERT_EQ(element->rowsPerColumn(), 3);
    struct Move {
        int from, key, to;
    };
    const Move moves[] = {
        {2, DOWN, 0}, {6, DOWN, 6}, {0, DOWN, 1}, {3, UP, 5},    {6, UP, 6},     {4, UP, 3},    {1, LEFT, 6},
        {4, LEFT, 1}, {6, LEFT, 3}, {1, RIGHT, 4}, {4, RIGHT, 6}, {5, RIGHT, 6}, {6, RIGHT, 0},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << m.from << " key " << m.key);
        setBound(L"Sel", static_cast<double>(m.from));
        element->handleKey(m.key);
        EXPECT_EQ(element->selection(), m.to);
        EXPECT_EQ(bound<double>(L"Sel"), m.to);
    }
    // A selection the screen put outside the items moves from the nearest one.
    setBound(L"Sel", -5.0);
    element->handleKey(DOWN);
    EXPECT_EQ(element->selection(), 1);

    // Enter runs OnOk and leaves the selection where it is.
    element->handleKey(ENTER);
    EXPECT_EQ(services.calls, std::vector<std::wstring>{L"setScreen Open"});
    EXPECT_EQ(element->selection(), 1);
}

TEST_F(ListTest, RowsFollowTheFontOrTheRowHeight) {
    struct Case {
        std::string rowHeight;
        int row;
    };
    for (const Case& c : {Case{"", ROW}, Case{R"("RowHeight": 17.5)", 18}, Case{R"("RowHeight": 0)", 1}}) {
        SCOPED_TRACE(c.rowHeight);
        auto element = list(5, c.rowHeight);
        const platform::SIZE size = element->measure(canvas.dc(), 320, 2 * c.row + c.row / 2);
        EXPECT_EQ(element->rowsPerColumn(), 2);
        // Three columns of two, each 10 wider than "I0", between the two triangles.
        EXPECT_EQ(size.cx, 2 * ICON + 3 * (2 * CHAR + ScriptListElement::CELL_PADDING));
        EXPECT_EQ(size.cy, 2 * c.row);
    }
}

TEST_F(ListTest, TheSelectedCellSwapsColoursAndFollowsTheScreen) {
    auto element = list(7);
    const RECT rect{0, 0, 200, 3 * ROW};
    setBound(L"Sel", 4.0);  // column 1, row 1
    EXPECT_EQ(element->selection(), 4);
    drawInto(*element, rect);
    EXPECT_EQ(cellColour(1, 1), fore);
    EXPECT_EQ(cellColour(0, 1), 0xFFFFFFu);
    EXPECT_EQ(cellColour(2, 0), 0xFFFFFFu);  // item 6
    EXPECT_EQ(cellColour(2, 1), sentinel);   // no item 7: nothing drawn
    EXPECT_TRUE(untouchedOutside(rect));
}

TEST_F(ListTest, TheSelectedCellTakesTheSelectionColoursWhenGiven) {
    constexpr platform::COLORREF BAR = 0xC85A00, TEXT = 0x00FFFF;
    auto element = list(3, R"("SelectedBackColor": {"R": 0, "G": 90, "B": 200}, "SelectedForeColor": {"R": 255, "G": 255, "B": 0})");
    setBound(L"Sel", 1.0);
    drawInto(*element, RECT{0, 0, 200, 3 * ROW});
    EXPECT_EQ(cellColour(0, 1), BAR);
    EXPECT_EQ(cellColour(0, 0), 0xFFFFFFu);
    EXPECT_TRUE(anyOf(TEXT, RECT{0, ROW, 200, 2 * ROW})) << "the item's text";
    EXPECT_FALSE(anyOf(TEXT, RECT{0, 0, 200, ROW}));
}

// Columns beyond the element scroll into view with the selection; the
// triangles tell on which side more columns lie.
TEST_F(ListTest, TheColumnsScrollToTheSelection) {
    auto element = list(14);  // 7 columns of two rows
    const int column = 3 * CHAR + ScriptListElement::CELL_PADDING;  // "I10" the widest
    const RECT rect{0, 0, 2 * ICON + 2 * column, 2 * ROW};  // two columns in view
    const auto leftTriangle = [&] { return anyOf(fore, RECT{0, 0, ICON, rect.bottom}); };
    const auto rightTriangle = [&] { return anyOf(fore, RECT{rect.right - ICON, 0, rect.right, rect.bottom}); };
    struct Step {
        double selected;
        int firstColumn;
        bool left, right;
    };
    const Step steps[] = {{0, 0, false, true}, {10, 4, true, true}, {13, 5, true, false}, {3, 1, true, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.selected);
        canvas.fill(sentinel);
        setBound(L"Sel", s.selected);
        drawInto(*element, rect);
        EXPECT_EQ(element->firstColumn(), s.firstColumn);
        EXPECT_EQ(leftTriangle(), s.left);
        EXPECT_EQ(rightTriangle(), s.right);
        EXPECT_TRUE(untouchedOutside(rect));
    }
}

TEST_F(ListTest, AColumnWiderThanTheElementIsClippedBetweenTheTriangles) {
    auto element = make<ScriptListElement>(R"({"Font": {"Height": 10}, "Items": ["A very long file name.txt", "b"]})");
    const RECT rect{10, 10, 110, 10 + ROW};
    drawInto(*element, rect);
    EXPECT_EQ(element->firstColumn(), 0);
    EXPECT_TRUE(untouchedOutside(rect));
    // The cell's background stops where the triangles begin.
    EXPECT_TRUE(anyOf(0xFFFFFF, RECT{rect.right - ICON - 1, rect.top, rect.right - ICON, rect.bottom}));
    EXPECT_FALSE(anyOf(0xFFFFFF, RECT{rect.right - ICON, rect.top, rect.right, rect.bottom}));
    EXPECT_FALSE(anyOf(0xFFFFFF, RECT{rect.left, rect.top, rect.left + ICON, rect.bottom}));
}

TEST_F(ListTest, AnEmptyListShowsNothingAndTakesNoKey) {
    auto element = list(0);
    const platform::SIZE size = element->measure(canvas.dc(), 320, 100);
    EXPECT_EQ(size.cy, 0);
    setBound(L"Sel", 0.0);
    for (int key : {UP, DOWN, LEFT, RIGHT, ENTER}) element->handleKey(key);
    EXPECT_EQ(bound<double>(L"Sel"), 0.0);
    EXPECT_TRUE(services.calls.empty());
    drawInto(*element, RECT{0, 0, 100, 50});
    EXPECT_TRUE(untouchedOutside(RECT{0, 0, 0, 0}));
}

}  // namespace
