// The settings table: reading panes, pages, columns and rows, the encoded
// selection, moving with the arrows (unselectable rows skipped, panes and
// pages crossed), Enter, rebuilds when visibilities change, and the drawing:
// the column grid, the per-column font fit, the selection box, disabled
// rows, the page marks.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ElementFixture.h"
#include "platform/TextCapture.h"
#include "support/Pixels.h"
#include "ui/elements/ScriptSettingsElement.h"

using namespace platform::gdi;

namespace {

using elementtest::ElementFixture;
using Ui::ScriptSettingsElement;
using Selection = ScriptSettingsElement::Selection;

constexpr int UP = 4, DOWN = 5, LEFT = 6, RIGHT = 7, ENTER = 8;

// A row named `name` whose OnSelected asks for the screen of its name, so
// that services.calls shows each run; extra members are appended.
std::string row(const std::string& name, const std::string& extra = "") {
    // The comma before the extra members is added here, so they are passed without one, unlike
    // those of reading() in the barchart tests.
    return R"({"Name": ")" + name + R"(", "Value": "v", "OnSelected": {"Function": "SetScreen", "ScreenName": ")" +
           name + "\"}" + (extra.empty() ? "" : ", " + extra) + "}";
}
// Commas go only between entries, so an empty list gives "[]", which is still valid JSON.
std::string rows(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& r : list) out += (out.empty() ? "" : ", ") + r;
    return "[" + out + "]";
}
// Columns of named rows: {"Settings": [...]} each.
std::string columns(const std::vector<std::vector<std::string>>& names) {
    std::string out;
    for (const auto& column : names) {
        std::vector<std::string> list;
        for (const std::string& n : column) list.push_back(row(n));
        out += (out.empty() ? "" : ", ") + std::string(R"({"Settings": )") + rows(list) + "}";
    }
    return "[" + out + "]";
}

// Tests build the table from JSON, send it keys through handleKey and read the outcome in two
// places: the selection, and services.calls, where the commands that ran are recorded in order.
// Loading already runs OnSelected for the first row, so a test that counts calls clears the list
// after settings().
class SettingsTest : public ElementFixture {
protected:
    // The entry's JSON object, made through the registry.
    ScriptSettingsElement& settings(const std::string& json) {
        // The object's opening brace is cut off so that its members can follow "Type". The JSON
        // must therefore start with the brace itself, with no space before it, and hold at least
        // one member.
        return loadAs<ScriptSettingsElement>(R"({"Type": "Settings", )" + json.substr(1));
    }
    // Gives the name of the row that the selection stands for now, or "none" when the table has no
    // current row. This can differ from the raw indexes in selection(), which may point past the
    // last row after a rebuild.
    std::string current() {
        const ScriptSettingsElement::Row* r = static_cast<ScriptSettingsElement&>(*element).currentRow();
        if (!r) return "none";
        const std::wstring name = Ui::currentValue(r->name).text();
        // Each wide character is narrowed on its own, which is right for the plain ASCII names
        // used here.
        return std::string(name.begin(), name.end());
    }
    std::wstring lastCall() const { return services.calls.empty() ? L"" : services.calls.back(); }
};

TEST(SettingsSelection, EncodesTwoDigitsEachAfterThePane) {
    // From the right, two digits each hold row, column and page, and the rest is the pane: 1020304
    // is 1 x 1000000 + 2 x 10000 + 3 x 100 + 4.
    EXPECT_EQ(ScriptSettingsElement::decode(1020304), (Selection{1, 2, 3, 4}));
    EXPECT_EQ(ScriptSettingsElement::encode(Selection{1, 2, 3, 4}), 1020304.0);
    // 99 is the highest row the two digits can hold; 100 would already mean column 1.
    EXPECT_EQ(ScriptSettingsElement::decode(99), (Selection{0, 0, 0, 99}));
    // What no selection can be reads as the first row.
    EXPECT_EQ(ScriptSettingsElement::decode(-5), Selection{});
    EXPECT_EQ(ScriptSettingsElement::decode(std::nan("")), Selection{});
}

TEST_F(SettingsTest, AnEntryWithOnlySettingsIsOnePaneOfOnePageOfOneColumn) {
    auto& s = settings(R"({"Settings": )" + rows({row("A"), row("B")}) + "}");
    ASSERT_EQ(s.panes().size(), 1u);
    ASSERT_EQ(s.panes()[0].pages.size(), 1u);
    ASSERT_EQ(s.panes()[0].pages[0].columns.size(), 1u);
    EXPECT_EQ(s.panes()[0].pages[0].columns[0].rows.size(), 2u);
    EXPECT_EQ(s.pageCount(), 1u);
    // The claimed keys are a bit mask with one bit for each key number: 4 to 8 give 16 + 32 + 64 +
    // 128 + 256 = 496.
    EXPECT_EQ(s.claimedKeys(), 496u);
    // Loading ran the first row's OnSelected.
    EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"setScreen A"}));
}

TEST_F(SettingsTest, HiddenOrEmptyContainersAreNotInTheModel) {
    // Emptiness travels upwards: a column without visible rows goes, then a page without columns,
    // then a pane without pages. The first pane is hidden itself, the second has one empty and one
    // hidden column, and the third loses its first page because that page's only row is hidden.
    auto& s = settings(R"({"Panes": [
        {"IsVisible": false, "Settings": )" + rows({row("Hidden")}) + R"(},
        {"Columns": [{"Settings": []}, {"IsVisible": false, "Settings": )" + rows({row("X")}) + R"(}]},
        {"Pages": [{"Settings": )" + rows({row("Gone", R"("IsVisible": false)")}) + R"(},
                   {"Settings": )" + rows({row("Kept")}) + R"(}]}]})");
    ASSERT_EQ(s.panes().size(), 1u);
    ASSERT_EQ(s.panes()[0].pages.size(), 1u);
    EXPECT_EQ(current(), "Kept");
}

TEST_F(SettingsTest, EnterWritesTheStoredSelectionAndRunsTheRowsCommand) {
    // Pane 1, page 2, column 3, row 4: the second pane's third page has four
    // columns, the last of five rows.
    std::vector<std::string> five;
    for (int i = 0; i < 5; ++i) five.push_back("r" + std::to_string(i));
    const std::string last = rows({row("r0"), row("r1"), row("r2"), row("r3"),
                                   row("Target", R"("Command": {"Function": "PushOverlayView", "ViewName": "Pick"})")});
    const std::string page2 = R"({"Columns": [{"Settings": )" + rows({row("a")}) + R"(}, {"Settings": )" +
                              rows({row("b")}) + R"(}, {"Settings": )" + rows({row("c")}) + R"(}, {"Settings": )" +
                              last + "}]}";
    setBound(L"Sel", 1020304.0);
    auto& s = settings(R"({"SelectedIndex": {"'Bind": "Sel"}, "Panes": [
        {"Settings": )" + rows({row("p0")}) + R"(},
        {"Pages": [{"Settings": )" + rows({row("q0")}) + R"(}, {"Settings": )" + rows({row("q1")}) + R"(}, )" +
                      page2 + "]}]}");
    EXPECT_EQ(s.selection(), (Selection{1, 2, 3, 4}));
    EXPECT_EQ(current(), "Target");
    setBound(L"Sel", 0.0);  // read once, at load: no effect
    EXPECT_EQ(current(), "Target");
    // Loading has run OnSelected for the selected row; without clearing, that call would stand
    // before the one Enter makes.
    services.calls.clear();
    s.handleKey(ENTER);
    // The bound value was set to 0 above, so reading 1020304 shows that Enter wrote the element's
    // own selection back.
    EXPECT_EQ(bound<double>(L"Sel"), 1020304.0);
    EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"pushOverlayView Pick new"}));
}

TEST_F(SettingsTest, UpAndDownCycleThroughEveryPaneAndSkipUnselectableRows) {
    const std::string two = R"({"Panes": [{"Settings": )" +
                            rows({row("A"), row("B", R"("IsSelectable": false)"), row("C")}) +
                            R"(}, {"Settings": )" + rows({row("D"), row("E")}) + "}]}";
    const std::string one = R"({"Settings": )" + rows({row("A"), row("B", R"("IsSelectable": false)"), row("C")}) + "}";
    // With two panes the rows form one ring, A, (B), C, D, E: DOWN from 0 passes over B to C, from
    // C it enters the second pane at D, and from E (1000001) it returns to A. With one pane the
    // ring closes at C. Row 9 of the second pane reads as E, so UP gives D.
    struct Case {
        const std::string* json;
        double start;
        int key;
        const char* expected;
    } cases[] = {
        {&two, 0, DOWN, "C"},         {&two, 2, DOWN, "D"},       {&two, 1000001, DOWN, "A"},
        {&two, 1000000, UP, "C"},     {&two, 0, UP, "E"},         {&two, 2, UP, "A"},
        {&one, 2, DOWN, "A"},         {&one, 0, UP, "C"},
        // A stored row beyond the column reads as its last row.
        {&two, 1000009, UP, "D"},
    };
    for (const Case& c : cases) {
        // The start must be bound before the element is loaded, because the selection is read at
        // that moment.
        setBound(L"Sel", c.start);
        // The brace of the case's JSON is dropped so that SelectedIndex can be put in front of its
        // members; settings() then drops the new brace in the same way.
        settings(R"({"SelectedIndex": {"'Bind": "Sel"}, )" + c.json->substr(1));
        services.calls.clear();
        element->handleKey(c.key);
        EXPECT_EQ(current(), c.expected) << c.start << " key " << c.key;
        // OnSelected ran once, for the row reached.
        const std::string name = c.expected;
        // The list must match exactly, so a row that was merely passed over, such as B, may not
        // have run its command.
        EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"setScreen " + std::wstring(name.begin(), name.end())}));
    }
}

TEST_F(SettingsTest, WithoutASelectableRowUpAndDownStay) {
    auto& s = settings(R"({"Settings": )" +
                       rows({row("A", R"("IsSelectable": false)"), row("B", R"("IsSelectable": false)")}) + "}");
    // No row can take the selection, so the search has to end after going round once instead of
    // running on.
    s.handleKey(DOWN);
    s.handleKey(UP);
    EXPECT_EQ(s.selection(), Selection{});
}

TEST_F(SettingsTest, LeftAndRightWrapOnOnePageAndWalkAcrossPages) {
    const std::string onePage = R"({"Columns": )" + columns({{"a0", "a1"}, {"b0", "b1"}, {"c0", "c1"}}) + "}";
    const std::string twoPages = R"({"Pages": [{"Columns": )" + columns({{"a0", "a1"}, {"b0", "b1"}}) +
                                 R"(}, {"Columns": )" + columns({{"c0", "c1"}, {"d0", "d1"}}) + "}]}";
    // On a single page the columns form a ring: RIGHT from column 2 (201) goes to column 0 and
    // keeps row 1. With two pages the edge leads to the neighbouring page, entered at the near
    // side: RIGHT from 100 reaches page 1, column 0, and LEFT from 10000 reaches page 0, column 1.
    // At the outer ends the selection stays.
    struct Case {
        const std::string* json;
        double start;
        int key;
        Selection expected;
    } cases[] = {
        {&onePage, 201, RIGHT, {0, 0, 0, 1}},  // the row index is kept
        {&onePage, 1, LEFT, {0, 0, 2, 1}},
        {&onePage, 100, RIGHT, {0, 0, 2, 0}},
        {&twoPages, 100, RIGHT, {0, 1, 0, 0}},
        {&twoPages, 10100, RIGHT, {0, 1, 1, 0}},  // the end: nothing moves
        {&twoPages, 10000, LEFT, {0, 0, 1, 0}},
        {&twoPages, 0, LEFT, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        setBound(L"Sel", c.start);
        // The case's object is used whole as the only pane, so its braces are kept here.
        auto& s = settings(R"({"SelectedIndex": {"'Bind": "Sel"}, "Panes": [)" + *c.json + "]}");
        services.calls.clear();
        s.handleKey(c.key);
        EXPECT_EQ(s.selection(), c.expected) << c.start << " key " << c.key;
        // OnSelected runs also when the selection stayed.
        EXPECT_EQ(services.calls.size(), 1u) << c.start;
    }
}

TEST_F(SettingsTest, ReadOnlyTurnsPagesWithoutOnSelectedAndClaimsNoKeysOnOnePage) {
    // A read-only table uses LEFT and RIGHT to turn pages; with a single page there is nothing to
    // turn, and it claims no key at all.
    auto& single = settings(R"({"IsReadOnly": true, "Settings": )" + rows({row("A")}) + "}");
    EXPECT_EQ(single.claimedKeys(), 0u);

    auto& s = settings(R"({"IsReadOnly": true, "Pages": [{"Settings": )" + rows({row("A")}) + R"(}, {"Settings": )" +
                       rows({row("B")}) + R"(}, {"Settings": )" + rows({row("C")}) + "}]}");
    EXPECT_EQ(s.claimedKeys(), 496u);
    services.calls.clear();
    s.handleKey(RIGHT);
    s.handleKey(RIGHT);
    // The third press finds the last page already shown, and page 2 stays.
    s.handleKey(RIGHT);
    EXPECT_EQ(s.selection().page, 2u);
    s.handleKey(LEFT);
    EXPECT_EQ(s.selection().page, 1u);
    EXPECT_TRUE(services.calls.empty());
    s.handleKey(DOWN);  // the other keys as usual
    // Page 1 holds B alone, so DOWN comes back to the same row; unlike a page turn it does run
    // OnSelected.
    EXPECT_EQ(lastCall(), L"setScreen B");
}

TEST_F(SettingsTest, AShortPaneShowsItsOnlyPageBesideALongerOne) {
    auto& s = settings(R"({"Panes": [{"Settings": )" + rows({row("Only")}) + R"(},
        {"Pages": [{"Settings": )" + rows({row("P0")}) + R"(}, {"Settings": )" + rows({row("P1")}) +
                       R"(}, {"Settings": )" + rows({row("P2")}) + "}]}]}");
    // The count is that of the pane with the most pages, not the sum of the panes: 1 and 3 give 3.
    EXPECT_EQ(s.pageCount(), 3u);
    s.handleKey(DOWN);
    s.handleKey(RIGHT);
    s.handleKey(RIGHT);
    EXPECT_EQ(current(), "P2");
    // DOWN from the last row goes round to the first pane while page 2 is selected. That pane has
    // one page, which stands in for the page it lacks.
    s.handleKey(DOWN);
    EXPECT_EQ(current(), "Only");
}

TEST_F(SettingsTest, AVisibilityChangeRebuildsAndTheSelectionIsClampedToANeighbour) {
    // Both flags are set before loading, so that the table starts with three rows and the later
    // changes are what triggers the rebuilds.
    setBound(L"ShowB", true);
    setBound(L"ShowC", true);
    auto& s = settings(R"({"Settings": )" +
                       rows({row("A"), row("B", R"("IsVisible": {"'Bind": "ShowB"})"),
                             row("C", R"("IsVisible": {"'Bind": "ShowC"})")}) +
                       "}");
    s.handleKey(DOWN);
    s.handleKey(DOWN);
    ASSERT_EQ(current(), "C");
    services.calls.clear();
    setBound(L"ShowB", false);
    // The indexes are kept: row 2 of two rows is the last one, C.
    EXPECT_EQ(s.selection().row, 2u);
    EXPECT_EQ(current(), "C");
    // A rebuild runs OnSelected for the row that is current afterwards, even though it is the same
    // row C as before.
    EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"setScreen C"}));
    // Now A alone is left, and the stored row 2 is read as row 0.
    setBound(L"ShowC", false);
    EXPECT_EQ(current(), "A");
    s.handleKey(UP);  // clamped first, then moved: A is the only row
    EXPECT_EQ(current(), "A");
    // The key press stored the clamped index, so the old 2 is gone.
    EXPECT_EQ(s.selection().row, 0u);
}

TEST_F(SettingsTest, ARebuildThatKeepsChangingVisibilitiesEnds) {
    // A's OnSelected shows B; every rebuild runs it again.
    settings(R"({"Settings": [
        {"Name": "A", "OnSelected": {"Function": "SetProperty", "Type": "Bool", "Name": "Flag", "Value": true}},
        {"Name": "B", "IsVisible": {"'Bind": "Flag"}}]})");
    EXPECT_EQ(current(), "A");
    auto& s = static_cast<ScriptSettingsElement&>(*element);
    // Both rows are in the model: loading ran A's command, which set Flag, and the rebuild that
    // followed took B in.
    EXPECT_EQ(s.panes()[0].pages[0].columns[0].rows.size(), 2u);
    // A rebuild runs the command that can cause the next rebuild. The element breaks this circle
    // and leaves a message in the debug text.
    EXPECT_NE(debug.text().find(L"keep changing their visibility"), std::wstring::npos);
}

TEST_F(SettingsTest, ADisabledRowWritesTheSelectionButRunsNothing) {
    // Neither row has an OnSelected, so the calls seen below can come only from Enter. B is row 1
    // and can be selected although it is disabled.
    auto& s = settings(R"({"SelectedIndex": {"'Bind": "Sel"}, "Settings": [
        {"Name": "A", "Command": {"Function": "SetScreen", "ScreenName": "A"}},
        {"Name": "B", "IsEnabled": false, "Command": {"Function": "SetScreen", "ScreenName": "B"}}]})");
    s.handleKey(DOWN);
    s.handleKey(ENTER);
    // The write of the selection does not depend on the row being enabled; the command does.
    EXPECT_EQ(bound<double>(L"Sel"), 1.0);
    EXPECT_TRUE(services.calls.empty());
    s.handleKey(UP);
    s.handleKey(ENTER);
    EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"setScreen A"}));
}

TEST_F(SettingsTest, MoreThanAHundredRowsAreRefusedAtLoad) {
    // The encoded selection has two digits for the row, 0 to 99, so 100 rows are the most it can
    // address. 101 are refused, and after one is taken away the same list loads.
    std::vector<std::string> many(101, R"({"Name": "x"})");
    EXPECT_NE(scriptError([&] { settings(R"({"Settings": )" + rows(many) + "}"); }), "");
    many.pop_back();
    EXPECT_EQ(scriptError([&] { settings(R"({"Settings": )" + rows(many) + "}"); }), "");
    EXPECT_EQ(scriptError([&] { settings(R"({"Settings": 5})"); }), "Element not array");
}

TEST_F(SettingsTest, TheLabelIsIndentedThreeSpacesPerLevel) {
    auto& s = settings(R"({"Settings": [{"Name": "N", "Indent": 2}, {"Name": "N", "Indent": -3},
                                        {"Name": "N", "Indent": 1e300}]})");
    // An indent of 2 gives 2 x 3 = 6 spaces and a negative one gives none. The indent of 1e300 has
    // to be limited before it becomes a length, hence the bound of 100 characters.
    const auto& column = s.panes()[0].pages[0].columns[0].rows;
    EXPECT_EQ(s.rowLabel(*column[0]), L"      N");
    EXPECT_EQ(s.rowLabel(*column[1]), L"N");
    EXPECT_LE(s.rowLabel(*column[2]).size(), 100u);
}

// ---- Measuring and drawing -----------------------------------------------------------

class SettingsDrawingTest : public SettingsTest {
protected:
    platform::TextCapture capture;

    // Clears the capture first, so the result holds the texts of this paint alone and not those of
    // an earlier one.
    std::vector<platform::TextRecord> drawn(const RECT& rect) {
        capture.clear();
        paint(rect);
        return capture.records();
    }
    // Gives the first record with exactly this text, or null. The pointer leads into the caller's
    // vector, so that vector has to be kept in a variable for as long as the pointer is used.
    static const platform::TextRecord* find(const std::vector<platform::TextRecord>& records, const std::wstring& text) {
        for (const auto& r : records)
            if (r.text == text) return &r;
        return nullptr;
    }
};

TEST_F(SettingsDrawingTest, ColumnsShareTheWidthAndLabelsStartThreePixelsIn) {
    settings(R"({"Font": {"Height": 14}, "Columns": [{"Settings": [{"Name": "A:", "Value": "1"}, {"Name": "Bb:", "Value": "2"}]},
                                                  {"Settings": [{"Name": "C:", "Value": "3"}]}]})");
    // Box font, 14 pixels: 16-pixel rows, 8-pixel advances.
    EXPECT_EQ(measure(300, 200).cy, 32);
    const auto records = drawn(RECT{10, 20, 310, 52});
    // find() can give null, so the texts are asserted before the pointers are followed; a missing
    // text then ends the test instead of crashing it.
    ASSERT_TRUE(find(records, L"A:") && find(records, L"C:") && find(records, L"2"));
    EXPECT_EQ(find(records, L"A:")->at.x, 13);
    EXPECT_EQ(find(records, L"Bb:")->at.y, 36);
    // Half of the 300 pixels is 150, so the second column starts at 10 + 150 and its label 3
    // further on.
    EXPECT_EQ(find(records, L"C:")->at.x, 163);
    // Values 6 pixels after the column's widest label ("Bb:", 24 pixels).
    EXPECT_EQ(find(records, L"1")->at.x, 10 + 3 + 24 + 6);
    EXPECT_EQ(find(records, L"2")->at.x, 43);
    EXPECT_TRUE(untouchedOutside(RECT{10, 20, 310, 52}));
}

TEST_F(SettingsDrawingTest, OnlyTheOverflowingColumnShrinksItsFont) {
    settings(R"({"Font": {"Height": 14}, "Columns": [
        {"Settings": [{"Name": "A:", "Value": "1"}]},
        {"Settings": [{"Name": "Long label:", "Value": "Long value"}, {"Name": "B:", "Value": "2"}]}]})");
    // Each column has 150 pixels. The second needs 3 + 88 + 6 + 80 = 177 at the full font and must
    // shrink; the first needs 3 + 16 + 6 + 8 = 33 and keeps its size.
    const auto records = drawn(RECT{0, 0, 300, 40});
    ASSERT_TRUE(find(records, L"A:") && find(records, L"B:") && find(records, L"Long value"));
    EXPECT_EQ(find(records, L"A:")->height, -14);
    EXPECT_EQ(find(records, L"1")->height, -14);
    const LONG smaller = find(records, L"Long label:")->height;
    EXPECT_GT(smaller, -14);
    EXPECT_EQ(find(records, L"Long value")->height, smaller);
    // One font serves the whole column, so the short row shrinks along with the long one that
    // caused it.
    EXPECT_EQ(find(records, L"B:")->height, smaller);
    EXPECT_EQ(find(records, L"2")->height, smaller);
}

TEST_F(SettingsDrawingTest, TheSelectedLabelSitsOnAForeColorBoxSixPixelsWiderThanTheWidestLabel) {
    // The row has no value, which would be drawn in the same colour as the box and make the
    // bounding box wider.
    settings(R"({"Font": {"Height": 14}, "Settings": [{"Name": "Abc:"}]})");
    paint(RECT{20, 30, 220, 46});
    // "Abc:" is 32 pixels: the box runs from the column's left edge for 38.
    EXPECT_EQ(pixels::boundingBox(pixels(), 320, fore), (RECT{20, 30, 58, 46}));
    const auto records = drawn(RECT{20, 30, 220, 46});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].textColour, 0xFFFFFFu);
    // The box is drawn by the text call itself: ETO_OPAQUE fills the call's rectangle with the
    // background colour.
    EXPECT_EQ(records[0].flags & ETO_OPAQUE, ETO_OPAQUE);
}

TEST_F(SettingsDrawingTest, TheSelectedRowTakesItsOwnColoursAndTheInvertedOnesWithoutThem) {
    // A COLORREF has blue in the high byte, the reverse of the JSON's order: R 0, G 90, B 200
    // becomes 0xC85A00, and R 255, G 255, B 0 becomes 0x00FFFF.
    constexpr COLORREF BAR = 0xC85A00, TEXT = 0x00FFFF, GREY = 0x808080;
    const std::string colours = R"("SelectedBackColor": {"R": 0, "G": 90, "B": 200},
        "SelectedForeColor": {"R": 255, "G": 255, "B": 0}, "DisabledColor": {"R": 128, "G": 128, "B": 128}, )";
    struct Case {
        bool coloured;
        std::string row;
        COLORREF box, label;
    } cases[] = {
        {false, R"({"Name": "Abc:", "Value": "7"})", fore, 0xFFFFFF},
        {true, R"({"Name": "Abc:", "Value": "7"})", BAR, TEXT},
        // A disabled row keeps its own colour on the box.
        {true, R"({"Name": "Abc:", "Value": "7", "IsEnabled": false})", BAR, GREY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row + (c.coloured ? " coloured" : ""));
        settings("{" + (c.coloured ? colours : "") + R"("Font": {"Height": 14}, "Settings": [)" + c.row + "]}");
        // The cases share one canvas, so it is reset; otherwise the pixels of the case before
        // would count in the bounding box.
        canvas.fill(sentinel);
        const auto records = drawn(RECT{20, 30, 220, 46});
        // "Abc:" is 32 pixels: the box runs from the column's left edge for
        // 38; the value begins 3 further on.
        std::vector<COLORREF> p = pixels();
        // Blanks the part from the value on, which starts at 20 + 3 + 32 + 6 = 61. In the first
        // case box and value have the same colour, and the value would widen the box found.
        for (LONG y = 0; y < 240; ++y)
            for (LONG x = 61; x < 320; ++x) p[y * 320 + x] = sentinel;
        EXPECT_EQ(pixels::boundingBox(p, 320, c.box), (RECT{20, 30, 58, 46}));
        ASSERT_TRUE(find(records, L"Abc:") && find(records, L"7"));
        EXPECT_EQ(find(records, L"Abc:")->textColour, c.label);
        // The value stands outside the box and keeps the row's normal colour, or the disabled one.
        // The colour for the selected label is not used for it.
        EXPECT_EQ(find(records, L"7")->textColour, c.label == GREY ? GREY : fore) << "the value beside the box";
    }
    // A value alone is boxed in the same colours.
    settings("{" + colours + R"("Font": {"Height": 14}, "Settings": [{"Value": "Yes"}]})");
    canvas.fill(sentinel);
    const auto records = drawn(RECT{0, 0, 200, 16});
    ASSERT_TRUE(find(records, L"Yes"));
    EXPECT_EQ(find(records, L"Yes")->textColour, TEXT);
    EXPECT_EQ(pixels::boundingBox(pixels(), 320, BAR), (RECT{85, 0, 115, 16}));
}

TEST_F(SettingsDrawingTest, ValuesAloneAreCentredAndTheSelectedOneIsBoxed) {
    settings(R"({"Font": {"Height": 14}, "Settings": [{"Value": "Yes"}, {"Value": "Maybe"}]})");
    const auto records = drawn(RECT{0, 0, 200, 32});
    ASSERT_TRUE(find(records, L"Yes") && find(records, L"Maybe"));
    EXPECT_EQ(find(records, L"Yes")->at.x, 100);
    // TA_CENTER is made of two bits, one of which is TA_RIGHT, so the masked value is compared
    // with the whole constant; a test for non-zero would accept right-aligned text too.
    EXPECT_EQ(find(records, L"Yes")->align & TA_CENTER, TA_CENTER);
    // "Yes" is 24 pixels: a box of 30 centred on 100, in the first row.
    std::vector<platform::COLORREF> p = pixels();
    // Blanks the second row, whose "Maybe" has the colour of the box and, at 40 pixels, is wider
    // than it.
    for (LONG y = 16; y < 240; ++y)
        for (LONG x = 0; x < 320; ++x) p[y * 320 + x] = sentinel;
    EXPECT_EQ(pixels::boundingBox(p, 320, fore), (RECT{85, 0, 115, 16}));
}

TEST_F(SettingsDrawingTest, DisabledRowsUseTheDisabledColourOnlyWhenOneIsGiven) {
    // The value beside the box is drawn in the row's own colour: in the
    // box's colour it would vanish on the background.
    struct Case {
        bool withColour;
        bool selected;
        platform::COLORREF label;
        platform::COLORREF value;
    } cases[] = {{true, true, 0x808080, 0x808080},
                 {true, false, 0x808080, 0x808080},
                 {false, true, 0xFFFFFF, fore},
                 {false, false, fore, fore}};
    // Without a DisabledColor the row looks like an enabled one: white on the box when selected,
    // otherwise the fore colour. With one, the label takes that colour whether it is selected or
    // not.
    for (const Case& c : cases) {
        const std::string colour = c.withColour ? R"("DisabledColor": {"R": 128, "G": 128, "B": 128}, )" : "";
        settings("{" + colour +
                 R"("Font": {"Height": 14}, "Settings": [{"Name": "On:"}, {"Name": "Off:", "Value": "9", "IsEnabled": false}]})");
        // The disabled row is the second; DOWN reaches it because being disabled does not make a
        // row unselectable.
        if (c.selected) element->handleKey(DOWN);
        const auto records = drawn(RECT{0, 0, 200, 32});
        const platform::TextRecord* off = find(records, L"Off:");
        const platform::TextRecord* value = find(records, L"9");
        ASSERT_TRUE(off && value);
        EXPECT_EQ(off->textColour, c.label) << c.withColour << c.selected;
        EXPECT_EQ(value->textColour, c.value) << c.withColour << c.selected;
        EXPECT_EQ((off->flags & ETO_OPAQUE) != 0, c.selected);
    }
}

TEST_F(SettingsDrawingTest, PageMarksFrameTheMiddlePageAndReadOnlyDrawsNoBox) {
    settings(R"({"IsReadOnly": true, "Font": {"Height": 14}, "Pages": [{"Settings": [{"Name": "P0:"}]},
        {"Settings": [{"Name": "P1:"}, {"Name": "P1b:"}]}, {"Settings": [{"Name": "P2:"}]}]})");
    // The middle page has a neighbour on both sides, so both marks are drawn.
    element->handleKey(RIGHT);
    const auto records = drawn(RECT{0, 0, 300, 32});
    // The column starts after the left mark.
    ASSERT_TRUE(find(records, L"P1:"));
    // The left mark takes 6 pixels, and the label keeps its usual distance of 3 from the column's
    // edge.
    EXPECT_EQ(find(records, L"P1:")->at.x, 6 + 3);
    for (const auto& r : records) EXPECT_EQ(r.flags & ETO_OPAQUE, 0u) << "no selection box";
    // Both triangles, centred on the pane's 32 pixels.
    const std::vector<platform::COLORREF> p = pixels();
    EXPECT_EQ(pixels::boundingBox(p, 320, fore).left, 0);
    // The right edge of the bounding box is exclusive, so the last coloured pixel is at 299.
    EXPECT_EQ(pixels::boundingBox(p, 320, fore).right, 300);
    // Row 16 is the middle of the 32 pixels. The two points mirror each other, 2 pixels in from
    // the first and the last column of the area.
    EXPECT_EQ(canvas.at(2, 16), fore);
    EXPECT_EQ(canvas.at(297, 16), fore);
}

TEST_F(SettingsDrawingTest, ARowHeightCentresTheTextAndTheHeightCoversEveryPanesTallestPage) {
    settings(R"({"Font": {"Height": 12}, "RowHeight": 20, "Panes": [
        {"Pages": [{"Settings": [{"Name": "A:"}]}, {"Settings": [{"Name": "B:"}, {"Name": "C:"}, {"Name": "D:"}]}]},
        {"Settings": [{"Name": "E:"}]}]})");
    // The measured height takes the tallest page of each pane, 3 rows and 1, so turning pages does
    // not need more room. Drawing stacks the panes by the page shown, which is why the second one
    // moves up below.
    EXPECT_EQ(measure(300, 400).cy, 20 * (3 + 1));
    const auto records = drawn(RECT{0, 0, 300, 80});
    // A 14-pixel text in 20-pixel rows: 3 below each row's top; page 0 of
    // the first pane is one row high, so the second pane starts at 20.
    ASSERT_TRUE(find(records, L"A:") && find(records, L"E:"));
    EXPECT_EQ(find(records, L"A:")->at.y, 3);
    EXPECT_EQ(find(records, L"E:")->at.y, 23);
}

TEST_F(SettingsDrawingTest, EnterOpensThePopUpOverTheValueAsLastDrawn) {
    // The origin is added to the coordinates inside the element, so the places expected below all
    // begin with 100 or 50.
    layout.origin = POINT{100, 50};
    settings(R"({"Font": {"Height": 14}, "Settings": [{"Name": "A:", "Value": "1"},
        {"Name": "Rate:", "Value": "9600", "Command": {"Function": "PushOverlayView", "ViewName": "Rates"}},
        {"Value": "Alone", "Command": {"Function": "PushOverlayView", "ViewName": "More"}}]})");
    // The paint has to come before Enter, as the pop-up's place is taken from where the value was
    // last drawn.
    paint(RECT{0, 0, 300, 48});
    element->handleKey(DOWN);
    element->handleKey(ENTER);
    // The value after "Rate:" (40 pixels): x 3 + 40 + 6, the row's top 16.
    EXPECT_EQ(services.menuPlace, (Ui::MenuLocation{100 + 49, 50 + 16, Ui::MENU_LEFT_AT_X | Ui::MENU_TOP_AT_Y}));
    element->handleKey(DOWN);
    element->handleKey(ENTER);
    // A value alone: the left of its box ("Alone" 40 pixels, centred on 150).
    EXPECT_EQ(services.menuPlace.x, 100 + 150 - 23);
    EXPECT_EQ(services.menuPlace.y, 50 + 32);
}

}  // namespace
