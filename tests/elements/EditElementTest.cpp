// The value editor: the fields its Format and descriptions make, moving
// between them, stepping digits and lists, the value written back, Enter
// gated by IsValid, faults of gui.json, values the fields cannot show,
// rebuilding and the drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ElementFixture.h"
#include "ui/elements/ScriptEditElement.h"

namespace {

using elementtest::ElementFixture;
using Ui::ScriptEditElement;
using namespace platform::gdi;

// Builds editors from small JSON entries, drives them with key numbers or command words, and
// compares the shown text, the option counts, the selection and the bound value. Loading an editor
// reads Current and makes the fields, so a test sets the bound value first and builds the editor
// afterwards. With Current bound to "V", a step of a field comes back through "$V", which lets a
// test check the written number apart from the text.
constexpr int UP = 4, DOWN = 5, LEFT = 6, RIGHT = 7, ENTER = 8;

// Debug output and layout calls are recorded by the base fixture, so the tests here can count
// logged lines and repaints.
class EditTest : public ElementFixture {
protected:
    // An editor of one description "V" (with its Current bound to "$V").
    std::unique_ptr<ScriptEditElement> editor(const std::string& format, const std::string& members) {
        // The members are pasted in front of ", Current", so they must be bare pairs without
        // braces and must not be empty. Only {V} has a description here; another name in the
        // format would be a script error.
        return make<ScriptEditElement>(R"({"Format": ")" + format + R"(", "Elements": {"V": {)" + members +
                                       R"(, "Current": {"'Bind": "V"}}}})");
    }
    // The option counts of the fields, "1" for a fixed text.
    static std::string shape(const ScriptEditElement& edit) {
        std::string out;
        // The comma goes before each field but the first, so an editor without fields gives an
        // empty string.
        for (const auto& field : edit.fields()) out += (out.empty() ? "" : ",") + std::to_string(field.options.size());
        return out;
    }
    // Cuts each wide character down to a char, which is enough for the ASCII texts compared here.
    static std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
};

TEST_F(EditTest, FormatAndDescriptionsMakeTheFields) {
    struct Case {
        std::string format;
        std::string members;
        double current;
        std::string text;
        std::string shape;
        int selection;
    };
    // The selection is the index of the first field with more than one option, or -1 if there is
    // none. For 1200 to 1299 the shared "12" is field 0 with one option, so the selection starts
    // at 1. In the last row "{{}" stands for a literal brace, and the brace, the 7 and the closing
    // brace stay three separate fixed fields.
    const Case cases[] = {
        {"{V}", R"("Min": 0, "Max": 999)", 42, "042", "10,10,10", 0},
        // The digits Min and Max share are one fixed text.
        {"{V}", R"("Min": 1200, "Max": 1299)", 1234, "1234", "1,10,10", 1},
        // The leading digit offers only 2 to 5.
        {"{V}", R"("Min": 20, "Max": 50)", 35, "35", "4,10", 0},
        {"{V} s", R"("Min": -2, "Max": 2, "Format": "%+d")", 1, "+1 s", "5,1", 0},
        {"x{V}", R"("Options": ["+", {"'String": 10131}])", 1, "xReset", "1,2", 1},
        {"{{}{V}}", R"("Min": 7, "Max": 7)", 7, "{7}", "1,1,1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + " " + c.members);
        // Set before the editor is built: a missing or unsuitable value would be corrected and
        // written back, and the last check of the loop would fail.
        setBound(L"V", c.current);
        auto edit = editor(c.format, c.members);
        EXPECT_EQ(narrow(edit->text()), c.text);
        EXPECT_EQ(shape(*edit), c.shape);
        EXPECT_EQ(edit->selection(), c.selection);
        EXPECT_EQ(bound<double>(L"V"), c.current) << "a value in range is not written at build";
    }
}

TEST_F(EditTest, LeftAndRightSkipFixedTextsAndWrap) {
    auto edit = make<ScriptEditElement>(R"({"Format": "{A}.{B} mW", "Elements": {
        "A": {"Min": 0, "Max": 99, "Current": 12}, "B": {"Min": 0, "Max": 9, "Current": 5}}})");
    ASSERT_EQ(narrow(edit->text()), "12.5 mW");
    // The fields are the tens of A (0), its units (1), the point (2), B (3) and the unit text (4).
    // RIGHT therefore goes from 1 to 3 and from 3 back to 0, and LEFT takes the same path
    // backwards.
    const std::pair<int, int> moves[] = {{RIGHT, 1}, {RIGHT, 3}, {RIGHT, 0}, {LEFT, 3}, {LEFT, 1}, {LEFT, 0}};
    for (const auto& [key, selection] : moves) {
        edit->handleKey(key);
        EXPECT_EQ(edit->selection(), selection);
    }
    // Moving the selection must ask for exactly one repaint and no new layout, since routeOf joins
    // all calls into the compared string.
    EXPECT_EQ(routeOf([&] { edit->handleKey(RIGHT); }), "invalidate");
}

TEST_F(EditTest, UpAndDownWrapTheSelectedFieldWithoutCarryAndWriteTheValue) {
    struct Case {
        std::string members;
        double current;
        std::vector<int> keys;  // RIGHT moves on, UP and DOWN step
        std::vector<double> written;
        std::string text;
    };
    // From 042, RIGHT selects the tens and UP makes 052. From 090, UP turns the 9 into 0 and
    // leaves the hundreds alone, so 0 is written, not 100. From 35, the second UP writes 55
    // although Max is 50, because only the leading digit is limited.
    const Case cases[] = {
        {R"("Min": 0, "Max": 999)", 42, {RIGHT, UP}, {52}, "052"},
        {R"("Min": 0, "Max": 999)", 90, {RIGHT, UP, DOWN, DOWN}, {0, 90, 80}, "080"},
        {R"("Min": 0, "Max": 999)", 0, {RIGHT, RIGHT, DOWN}, {9}, "009"},
        // The leading digit wraps 2, 3, 4, 5, 2; the units are not limited.
        {R"("Min": 20, "Max": 50)", 35, {UP, UP, UP}, {45, 55, 25}, "25"},
        {R"("Min": 1200, "Max": 1299)", 1234, {RIGHT, UP}, {1235}, "1235"},
        // A list of formatted numbers writes the number it shows.
        {R"("Min": -15, "Max": 15, "Format": "%d")", 15, {UP, DOWN, DOWN}, {-15, 15, 14}, "14"},
        {R"("Options": ["a", "b", "c"])", 0, {DOWN, UP}, {2, 0}, "a"},
        // Past the top of int: the digits are put together in 64 bits.
        {R"("Min": 2147483600, "Max": 2147483647)", 2147483647, {RIGHT, UP}, {2147483648.0}, "2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members + " from " + std::to_string(c.current));
        setBound(L"V", c.current);
        auto edit = editor("{V}", c.members);
        std::vector<double> written;
        // Registered after the editor is built, so the list holds only what the keys write, in
        // order. RIGHT adds no entry, which is why two keys can leave one number.
        const auto watch = context.registerOnChanged([&] { written.push_back(bound<double>(L"V")); },
                                                     Ui::ScriptContextPropertyKey<double>{L"$V", &context.boundSet()});
        for (int key : c.keys) edit->handleKey(key);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(narrow(edit->text()), c.text);
    }
}

TEST_F(EditTest, EnterRunsOnOkOncePerPressOnlyWhileIsValid) {
    auto edit = make<ScriptEditElement>(R"({"Format": "{V}", "IsValid": {"'Bind": "Valid"}, "OkCommand": "Ok",
        "NextCommand": "Next", "IncrementCommand": "Inc", "PreviousCommand": "", "OnOk": {"Function": "PopOverlayView"},
        "Elements": {"V": {"Min": 0, "Max": 99, "Current": {"'Bind": "V"}}}})");
    // While IsValid is false, both the key and the command word must be swallowed.
    setBound(L"Valid", false);
    edit->handleKey(ENTER);
    edit->userCommand(L"Ok");
    EXPECT_TRUE(services.calls.empty());
    setBound(L"Valid", true);
    edit->handleKey(ENTER);
    edit->userCommand(L"Ok");
    // One call comes from the key and one from the command word; a press that ran OnOk twice would
    // give more than two.
    EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"popOverlayView", L"popOverlayView"}));

    // The other words act as the keys do; an empty name registers nothing.
    edit->userCommand(L"Next");
    // Next has moved to the units of "00", so Inc makes "01" and 1 is written.
    edit->userCommand(L"Inc");
    edit->userCommand(L"");
    EXPECT_EQ(edit->selection(), 1);
    EXPECT_EQ(bound<double>(L"V"), 1.0);

    // Without OnOk, Enter does nothing.
    auto plain = editor("{V}", R"("Min": 0, "Max": 9)");
    // Forgets the two calls above, so that the check below sees the plain editor alone.
    services.calls.clear();
    plain->handleKey(ENTER);
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(EditTest, AnEditorWithoutEditableFieldsIgnoresTheKeys) {
    auto edit = make<ScriptEditElement>(R"({"Format": "{V} W", "Elements": {"V": {"Min": 3, "Max": 3, "Current": 3}}})");
    // Min and Max are equal, so the 3 is a fixed text like the unit and nothing can be selected.
    EXPECT_EQ(edit->selection(), -1);
    for (int key : {UP, DOWN, LEFT, RIGHT, ENTER}) edit->handleKey(key);
    EXPECT_EQ(narrow(edit->text()), "3 W");
    // One bit for each key number from 4 to 8: 16 + 32 + 64 + 128 + 256 = 496. The keys stay
    // claimed even with nothing to edit.
    EXPECT_EQ(edit->claimedKeys(), 496u);
    // With neither Format nor Elements there are no fields at all, and a key must not reach for a
    // selected one.
    auto empty = make<ScriptEditElement>("{}");
    empty->handleKey(UP);
    EXPECT_EQ(empty->fields().size(), 0u);
}

TEST_F(EditTest, FaultsOfTheDescriptionAreScriptErrors) {
    // A negative Min fails only where the value is split into digits; with a Format the range
    // becomes a list, and -15 to 15 is accepted in other tests. The last row would need a list of
    // 100001 entries.
    const std::pair<std::string, std::string> cases[] = {
        {R"("Min": 10, "Max": 5)", "Edit element values out of range"},
        {R"("Min": -1, "Max": 5)", "Edit element value out of range"},
        {R"("Min": 0, "Max": 5, "Format": "%d %d")", "Edit element 'Format': "},
        {R"("Min": 0, "Max": 100000, "Format": "%d")", "Edit element list too long"},
    };
    setBound(L"V", 0.0);
    for (const auto& [members, message] : cases) {
        SCOPED_TRACE(members);
        const std::string error = scriptError([&] { editor("{V}", members); });
        // Only the start is compared, because the 'Format' message goes on after the colon.
        EXPECT_EQ(error.substr(0, message.size()), message);
    }
    EXPECT_EQ(scriptError([&] { make<ScriptEditElement>(R"({"Format": "{W}", "Elements": {}})"); }),
              "Edit element: no 'W' in 'Elements'");
    std::string many;
    for (int i = 0; i < 70; ++i) many += "{V}";
    // Each {V} makes one field of two options, so the text asks for 70 fields from a single
    // description.
    EXPECT_EQ(scriptError([&] { editor(many, R"("Options": ["a", "b"])"); }), "Edit element has too many fields");
}

TEST_F(EditTest, AValueTheFieldsCannotShowIsShownAtTheNearestEndAndWrittenBack) {
    struct Case {
        std::string members;
        double current;
        double shown;
    };
    // Values beyond an end move to that end, so 10000 becomes 999 and option 5 of two becomes
    // index 1. NaN has no nearest end and must come out as Min.
    const Case cases[] = {
        {R"("Min": 0, "Max": 999)", 10000, 999},
        {R"("Min": 10, "Max": 99)", std::nan(""), 10},
        {R"("Min": -15, "Max": 15, "Format": "%d")", -1e300, -15},
        {R"("Options": ["a", "b"])", 5, 1},
        {R"("Options": ["a", "b"])", -0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members + " " + std::to_string(c.current));
        setBound(L"V", c.current);
        // Counted before the build, so that exactly one new line must come from this correction.
        const auto lines = debug.lines().size();
        auto edit = editor("{V}", c.members);
        EXPECT_EQ(bound<double>(L"V"), c.shown);
        ASSERT_EQ(debug.lines().size(), lines + 1);
        EXPECT_NE(debug.lines().back().find(L"Edit element 'E': Current "), std::wstring::npos);
    }
}

TEST_F(EditTest, ChangesOfFormatRangesAndOptionsRebuildTheFields) {
    auto edit = make<ScriptEditElement>(R"({"Format": {"'Bind": "F"}, "Elements": {
        "A": {"Min": 0, "Max": {"'Bind": "Max"}, "Current": 5},
        "B": {"Options": {"'Bind": "Options"}, "Current": 0}}})");
    // "F" has no value yet, so the format is empty.
    EXPECT_EQ(edit->fields().size(), 0u);
    // Each rebuild replaces the subscription that called it.
    setBound(L"Max", 20.0);
    setBound(L"F", Ui::UiString(L"{A}"));
    // Up to 20 the leading digit offers 0, 1 and 2, which gives 3 options; with Max at 9 only one
    // digit of 10 options is left.
    EXPECT_EQ(shape(*edit), "3,10");
    setBound(L"Max", 9.0);
    EXPECT_EQ(shape(*edit), "10");
    Ui::ScriptValueVector<Ui::UiString> options;
    options.push_back(Ui::UiString(L"on"));
    options.push_back(Ui::UiString(L"off"));
    // Names B while its Options are still unset, so this rebuild has to get through an empty list
    // before the next change fills it.
    setBound(L"F", Ui::UiString(L"{B}/{A}"));
    setBound(L"Options", options);
    EXPECT_EQ(narrow(edit->text()), "on/5");
    edit->handleKey(UP);
    EXPECT_EQ(narrow(edit->text()), "off/5");
    EXPECT_EQ(routeOf([&] { setBound(L"Max", 8.0); }), "invalidate");
    EXPECT_EQ(edit->selection(), 0) << "a rebuild selects the first editable field";
}

TEST_F(EditTest, FieldsAreDrawnSideBySideWithTheSelectedOneInverted) {
    // Box font: every character 7 wide, lines 14 high.
    auto edit = make<ScriptEditElement>(R"({"Format": "{S}{V} W", "Elements": {
        "S": {"Options": ["+", "-"], "Current": 1}, "V": {"Min": 0, "Max": 99, "Current": 4}}})");
    // The text "-04 W" has five characters, so it is 35 wide and fills the rectangle below
    // exactly.
    EXPECT_EQ(edit->preferredSize(canvas.dc(), 0, 0), (SIZE{7 * 5, 14}));
    const RECT rect{10, 20, 45, 34};
    edit->draw(canvas.dc(), rect);
    EXPECT_TRUE(untouchedOutside(rect));
    // The sign's cell is filled with ForeColor; the digit cells and the unit with BackColor.
    EXPECT_EQ(canvas.at(10, 20), fore);
    EXPECT_EQ(canvas.at(16, 33), fore);
    for (LONG x : {17, 24, 31, 44}) EXPECT_EQ(canvas.at(x, 20), 0xFFFFFFu) << x;
    edit->handleKey(RIGHT);
    // Drawn over the first picture without clearing, so the cell that lost the selection must be
    // painted back as well.
    edit->draw(canvas.dc(), rect);
    EXPECT_EQ(canvas.at(10, 20), 0xFFFFFFu);
    EXPECT_EQ(canvas.at(17, 20), fore);
    EXPECT_EQ(canvas.at(24, 20), 0xFFFFFFu);
}

TEST_F(EditTest, TheSelectedFieldTakesTheSelectionColoursWhenGiven) {
    // A COLORREF holds blue, green and red from the high byte down: R 0, G 90, B 200 is 0xC85A00,
    // and R 255, G 255, B 0 is 0x00FFFF.
    constexpr COLORREF BAR = 0xC85A00, TEXT = 0x00FFFF;
    auto edit = make<ScriptEditElement>(R"({"Format": "{S}{V}", "SelectedBackColor": {"R": 0, "G": 90, "B": 200},
        "SelectedForeColor": {"R": 255, "G": 255, "B": 0},
        "Elements": {"S": {"Options": ["+", "-"], "Current": 1}, "V": {"Min": 0, "Max": 9, "Current": 4}}})");
    const RECT rect{10, 20, 24, 34};
    edit->draw(canvas.dc(), rect);
    // The sign's cell {10, 20, 17, 34} in the bar's colour with its text; the digit as before.
    EXPECT_EQ(canvas.at(10, 20), BAR);
    EXPECT_LE(pixels::boundingBox(pixels(), 320, TEXT).right, 17);
    // The bounding box only limits where the text may lie; the count proves that some was drawn.
    EXPECT_GT(pixels::countOf(pixels(), TEXT), 0u);
    EXPECT_EQ(canvas.at(17, 20), 0xFFFFFFu);
}

}  // namespace
