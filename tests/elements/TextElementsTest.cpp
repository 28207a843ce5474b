// Text and SpecialText: sizes in the box font, what is drawn where through
// a text capture, what each change asks of the layout, and flashing.

#include <gtest/gtest.h>

#include "ElementFixture.h"
#include "core/Strings.h"
#include "platform/FontEngine.h"
#include "platform/TextCapture.h"
#include "ui/elements/ScriptSpecialTextElement.h"
#include "ui/elements/ScriptTextElement.h"

using namespace platform::gdi;

namespace {

// These equal the 255 and 65280 used as ForeColor and BackColor in the entries.
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF GREEN = RGB(0, 255, 0);
// The default font (bold, 12 pixels) in the box font: 7 pixels a character, lines 14 high.
constexpr LONG ADVANCE = 7;
// Sizes below are written in these units, so they hold only while the elements use the default
// font.
constexpr LONG LINE = 14;

class TextElementsTest : public elementtest::ElementFixture {
protected:
    // Records the text calls of a paint with their font, colours, flags and position, which pixels
    // alone would not reveal.
    platform::TextCapture capture;

    // Expects exactly one text call since the last clear and returns it. Clearing here lets a test
    // paint and check repeatedly; the records were copied first, so they outlive the clear.
    platform::TextRecord onlyRecord() {
        const auto records = capture.records();
        EXPECT_EQ(records.size(), 1u);
        capture.clear();
        // An empty record stands in when nothing was drawn, because front() on an empty vector is
        // undefined. The size check above has already failed the test by then.
        return records.empty() ? platform::TextRecord{} : records.front();
    }
};

TEST_F(TextElementsTest, TextWrapsWithinTheWidthAndGrowsInHeight) {
    load(R"({"Type": "Text", "Text": "alpha beta gamma"})");
    EXPECT_EQ(measure(320, 240), (SIZE{16 * ADVANCE, LINE}));
    // Six characters of width hold one word a line, and the widest word has five: 35 by 42 pixels.
    EXPECT_EQ(measure(6 * ADVANCE, 240), (SIZE{5 * ADVANCE, 3 * LINE}));
    EXPECT_EQ(measure(6 * ADVANCE, 20), (SIZE{5 * ADVANCE, 3 * LINE})) << "the lines are counted, not cut";

    const RECT rect{10, 10, 10 + 6 * ADVANCE, 10 + 2 * LINE};
    paint(rect);
    EXPECT_TRUE(untouchedOutside(rect)) << "the third line is cut at the bottom";
    const auto drawn = onlyRecord();
    EXPECT_EQ(drawn.call, platform::TextRecord::Call::DrawText);
    EXPECT_EQ(drawn.text, L"alpha beta gamma");
    EXPECT_EQ(drawn.rect, rect);
    // Flags are compared as a whole, so an additional one such as DT_NOCLIP would fail too.
    EXPECT_EQ(drawn.flags, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(drawn.face, L"Arial");
    // A negative height in a GDI font asks for the character height, here 12 pixels, and not for
    // the height of the line cell.
    EXPECT_EQ(drawn.height, -12);
    EXPECT_EQ(measure(0, 240), (SIZE{0, 3 * LINE})) << "a word a line when nothing fits";
}

TEST_F(TextElementsTest, TextDrawsInItsColoursWithItsAlignment) {
    struct Case {
        const char* members;
        UINT format;
    };
    // ShrinkToFit takes DT_WORDBREAK away, since the text is then fitted on one line, and an
    // unknown alignment falls back to left.
    const Case cases[] = {
        {"", DT_LEFT | DT_WORDBREAK},
        {R"(, "TextAlign": "Right")", DT_RIGHT | DT_WORDBREAK},
        {R"(, "TextAlign": "Center", "ShrinkToFit": true)", DT_CENTER},
        {R"(, "TextAlign": "Sideways")", DT_LEFT | DT_WORDBREAK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        // Each case's members begin with their own comma, so the empty one still leaves valid
        // JSON.
        load(std::string(R"({"Type": "Text", "Text": "Keypad locked", "ForeColor": 255, "BackColor": 65280)") +
             c.members + "}");
        paint(RECT{0, 221, 320, 240});
        const auto drawn = onlyRecord();
        EXPECT_EQ(drawn.text, L"Keypad locked");
        EXPECT_EQ(drawn.flags, c.format | DT_NOPREFIX);
        EXPECT_EQ(drawn.textColour, RED);
        EXPECT_EQ(drawn.bkColour, GREEN);
    }
}

TEST_F(TextElementsTest, ShrinkToFitSizesForFitAndFitsTheShownTextAgainWhenDrawn) {
    load(R"({"Type": "Text", "Text": {"'Bind": "T"}, "Fit": "00.00", "ShrinkToFit": true})");
    setBound(L"T", Ui::UiString(L"12.34"));
    EXPECT_EQ(measure(320, 240), (SIZE{5 * ADVANCE, LINE})) << "fits already: the font stays";
    // Twenty pixels are too few for five characters of 7, so a smaller font is chosen. Only bounds
    // are checked, as the exact width depends on that font.
    const SIZE narrow = measure(20, 240);
    EXPECT_LE(narrow.cx, 20);
    EXPECT_GT(narrow.cx, 0);

    // A shown text wider than "Fit" is fitted again to the element.
    setBound(L"T", Ui::UiString(L"1234.5678"));
    paint(RECT{0, 0, 5 * ADVANCE, LINE});
    const auto drawn = onlyRecord();
    // The height is negative, so the negated value must lie between 1 and 11, smaller than the
    // default 12.
    EXPECT_LT(-drawn.height, 12);
    EXPECT_GT(-drawn.height, 0);
    EXPECT_TRUE(untouchedOutside(RECT{0, 0, 5 * ADVANCE, LINE}));

    // Nothing to fit into: no endless search, no size.
    EXPECT_EQ(measure(0, 240).cx, 0);
    // No result is checked for the negative width or the empty rectangle; it is enough that both
    // calls return.
    measure(-3, 240);
    paint(RECT{0, 0, 0, 0});
}

TEST_F(TextElementsTest, TextChangesRouteToTheLayout) {
    load(R"({"Type": "Text", "Text": {"'Bind": "T"}, "Fit": {"'Bind": "F"}, "ShrinkToFit": {"'Bind": "S"},
             "Font": {"'Bind": "Fo"}})");
    // Set before the cases run, so that "fit, the same" really meets an equal value.
    setBound(L"F", Ui::UiString(L"abc"));
    platform::LOGFONTW bigger;
    bigger.lfHeight = -30;
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* route;
    };
    // The cases run in this order and build on each other: every "the same" row repeats the value
    // an earlier step left behind. With "Fit" bound, a new text needs only a repaint because it
    // does not change the size.
    const Case cases[] = {
        {"text", [&] { setBound(L"T", Ui::UiString(L"x")); }, "invalidate"},
        {"fit, the same", [&] { setBound(L"F", Ui::UiString(L"abc")); }, "none"},
        {"fit, another", [&] { setBound(L"F", Ui::UiString(L"abcd")); }, "relayout"},
        {"fit, an id", [&] { setBound(L"F", Ui::UiString(Strings::KeypadLocked)); }, "relayout"},
        {"fit, the same id", [&] { setBound(L"F", Ui::UiString(Strings::KeypadLocked)); }, "none"},
        {"shrink", [&] { setBound(L"S", true); }, "relayout"},
        {"shrink, the same", [&] { setBound(L"S", true); }, "none"},
        {"font", [&] { setBound(L"Fo", bigger); }, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(routeOf(c.change), c.route) << c.what;

    // Without "Fit" the text sizes the element.
    load(R"({"Type": "Text", "Text": {"'Bind": "T"}})");
    EXPECT_EQ(routeOf([&] { setBound(L"T", Ui::UiString(L"longer")); }), "invalidate, relayout");
    // Setting an equal text still repaints, but the layout is spared because the size cannot have
    // changed.
    EXPECT_EQ(routeOf([&] { setBound(L"T", Ui::UiString(L"longer")); }), "invalidate");
    EXPECT_EQ(measure(320, 240).cx, 6 * ADVANCE);
}

TEST_F(TextElementsTest, SpecialTextFillsOnlyItsTextBoxAndStaysInside) {
    load(R"({"Type": "SpecialText", "Text": {"'Bind": "T"}, "Fit": "0000", "ForeColor": 255, "BackColor": 65280})");
    setBound(L"T", Ui::UiString(L"ab"));
    EXPECT_EQ(measure(320, 240), (SIZE{4 * ADVANCE + 2, LINE})) << "sized for Fit";
    // The size ignores the room offered: 4 * 7 + 2 = 30 pixels wide even when only one is
    // available.
    EXPECT_EQ(measure(1, 1), (SIZE{4 * ADVANCE + 2, LINE})) << "whatever is available";

    const RECT rect{20, 30, 20 + 4 * ADVANCE + 2, 30 + LINE};
    paint(rect);
    const auto p = pixels();
    const RECT box{20, 30, 20 + 2 * ADVANCE + 2, 30 + LINE};
    EXPECT_TRUE(untouchedOutside(box));
    // Each pixel of the 16 by 14 box is either text or background, 224 in all, so the background
    // is filled without gaps.
    EXPECT_EQ(pixels::countOf(p, RED) + pixels::countOf(p, GREEN), static_cast<std::size_t>(width(box) * height(box)));
    EXPECT_GT(pixels::countOf(p, RED), 0u);
    const auto drawn = onlyRecord();
    // The text starts one pixel inside the box; this is half of the 2 pixels added to the width.
    EXPECT_EQ(drawn.at, (POINT{21, 30}));
    EXPECT_EQ(drawn.flags, ETO_OPAQUE | ETO_CLIPPED);
    EXPECT_EQ(drawn.align, TA_LEFT | TA_TOP);

    // Wider than Fit: cut at the element's edge.
    setBound(L"T", Ui::UiString(L"abcdefgh"));
    canvas.fill(sentinel);
    paint(rect);
    EXPECT_TRUE(untouchedOutside(rect));

    setBound(L"T", Ui::UiString(L""));
    canvas.fill(sentinel);
    paint(rect);
    EXPECT_EQ(pixels::countOf(pixels(), sentinel), 320u * 240u) << "an empty text draws nothing";
}

TEST_F(TextElementsTest, SpecialTextFlashesOnAlternateSeconds) {
    auto& text = loadAs<Ui::ScriptSpecialTextElement>(
        R"({"Type": "SpecialText", "Text": {"'Bind": "T"}, "Flash": {"'Bind": "F"}, "Fit": {"'Bind": "W"}})");
    setBound(L"T", Ui::UiString(L"LOW"));
    // Gives the redraw request and the visibility in one string, so a tick that hides the text
    // without asking for a redraw is caught as well.
    auto tick = [&] {
        bool redraw = false;
        text.tick(redraw);
        return std::string(redraw ? "redraw " : "") + (text.shown() ? "shown" : "hidden");
    };
    EXPECT_TRUE(text.shown()) << "at once after load";
    EXPECT_EQ(tick(), "shown") << "not flashing";
    // Switching the flashing on changes nothing visible yet; the next tick hides the text and asks
    // for the redraw itself.
    EXPECT_EQ(routeOf([&] { setBound(L"F", true); }), "none");
    EXPECT_EQ(tick(), "redraw hidden");
    EXPECT_EQ(tick(), "redraw shown");
    EXPECT_EQ(tick(), "redraw hidden");
    paint(RECT{0, 0, 100, 20});
    EXPECT_TRUE(capture.records().empty()) << "nothing in the hidden second";
    // Stopping in the hidden second shows the text again at once.
    EXPECT_EQ(routeOf([&] { setBound(L"F", false); }), "invalidate");
    EXPECT_TRUE(text.shown());
    EXPECT_EQ(tick(), "shown");

    EXPECT_EQ(routeOf([&] { setBound(L"T", Ui::UiString(L"OK")); }), "invalidate");
    // Unlike in the Text element, a new "Fit" asks for neither a repaint nor a new layout here.
    EXPECT_EQ(routeOf([&] { setBound(L"W", Ui::UiString(L"wider")); }), "none");
}

}  // namespace
