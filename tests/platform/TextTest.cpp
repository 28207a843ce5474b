// Text: metrics of the faces "Arial" maps to, extents, output with its
// alignments and options, and DrawText's lines.

#include <gtest/gtest.h>

#include <cwchar>

#include "platform/FontEngine.h"
#include "platform/Gdi.h"
#include "platform/TextCapture.h"
#include "support/Pixels.h"

using namespace platform::gdi;
using pixels::Canvas;

namespace {

// No test here draws in this colour, so a pixel that still has it was not painted.
constexpr COLORREF SENTINEL = 0x00FF00FF;
constexpr COLORREF INK = RGB(0, 0, 0);

LOGFONTW arial(LONG height, LONG weight = FW_NORMAL) {
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::wcscpy(lf.lfFaceName, L"Arial");
    return lf;
}

// Puts the old font back before deleting its own, because a font must not be deleted while it is
// selected. The context has to outlive the scope, so the canvas is declared first.
struct FontScope {
    FontScope(HDC dc, const LOGFONTW& lf) : dc(dc), font(CreateFontIndirectW(&lf)) { previous = SelectObject(dc, font); }
    ~FontScope() {
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    HDC dc;
    HFONT font;
    HGDIOBJ previous;
};

SIZE extent(HDC dc, const wchar_t* text) {
    SIZE s;
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &s);
    return s;
}

}  // namespace

TEST(Text, ArialMetricsAtSeveralHeights) {
    // ascent = ceil(winAscent * em / unitsPerEm), descent likewise, of Liberation Sans.
    struct Case {
        LONG height;
        LONG weight;
        LONG tmHeight, ascent, descent, internal;
        LONG digits;  // width of "0123456789"
    } cases[] = {
        {-8, FW_NORMAL, 10, 8, 2, 2, 40},     {-12, FW_NORMAL, 14, 11, 3, 2, 70},
        {-13, FW_BOLD, 15, 12, 3, 2, 70},     {-20, FW_NORMAL, 24, 19, 5, 4, 110},
        {-100, FW_NORMAL, 113, 91, 22, 13, 560}, {16, FW_NORMAL, 16, 13, 3, 2, 80},
    };
    // One pixel is enough, as the test only measures and draws nothing.
    Canvas c(1, 1);
    for (const Case& k : cases) {
        FontScope font(c, arial(k.height, k.weight));
        TEXTMETRICW tm;
        ASSERT_TRUE(GetTextMetricsW(c, &tm));
        EXPECT_EQ(tm.tmHeight, k.tmHeight) << k.height;
        EXPECT_EQ(tm.tmAscent, k.ascent) << k.height;
        EXPECT_EQ(tm.tmDescent, k.descent) << k.height;
        // Internal leading is the cell height less the em: 14 - 12 = 2 for height -12. For the
        // positive height 16 the expected 2 means an em of 14.
        EXPECT_EQ(tm.tmInternalLeading, k.internal) << k.height;
        EXPECT_EQ(tm.tmWeight, k.weight) << k.height;
        // The digits' width is ten whole-pixel advances, for example 10 * 7 = 70 at em 12.
        EXPECT_EQ(extent(c, L"0123456789"), (SIZE{k.digits, k.tmHeight})) << k.height;
    }
}

TEST(Text, BoldIsItsOwnFaceAndEmptyTextHasTheLineHeight) {
    Canvas c(1, 1);
    LONG regular, bold;
    {
        FontScope f(c, arial(-12));
        regular = extent(c, L"Laser Power").cx;
        // No characters means no width, but still the full line height, so layout can count an
        // empty line.
        EXPECT_EQ(extent(c, L""), (SIZE{0, 14}));
    }
    {
        FontScope f(c, arial(-12, FW_BOLD));
        bold = extent(c, L"Laser Power").cx;
    }
    // Different widths for the same text show that the weight reaches the glyph advances and is
    // not merely stored with the font.
    EXPECT_EQ(regular, 70);
    EXPECT_EQ(bold, 73);
}

TEST(Text, CharactersArialLacksComeFromTheCjkFace) {
    Canvas c(40, 20, RGB(255, 255, 255));
    FontScope f(c, arial(-12));
    EXPECT_EQ(extent(c, L"\u65E5\u672C").cx, 24);  // full-width, one em each
    // No background is filled, so the white counted below is the canvas's own.
    SetBkMode(c, TRANSPARENT);
    ExtTextOutW(c, 0, 0, 0, nullptr, L"\u65E5", 1, nullptr);
    const auto px = c.pixels();
    EXPECT_GT(pixels::countOf(px, INK), 10u);
    // One-bit glyphs: nothing but ink and paper.
    EXPECT_EQ(pixels::countOf(px, INK) + pixels::countOf(px, RGB(255, 255, 255)), px.size());
}

TEST(Text, BoxFontHasFixedProportions) {
    // Declared before the canvas and the font, so it is still in force when they are torn down.
    platform::BoxFontScope box;
    Canvas c(1, 1);
    FontScope f(c, arial(-10));
    TEXTMETRICW tm;
    GetTextMetricsW(c, &tm);
    EXPECT_EQ(tm.tmHeight, 11);
    EXPECT_EQ(tm.tmAscent, 8);
    EXPECT_EQ(tm.tmDescent, 3);
    // The cell is 11 high for an em of 10, which leaves 1. Three characters of 6 give the width 18
    // below.
    EXPECT_EQ(tm.tmInternalLeading, 1);
    EXPECT_EQ(extent(c, L"abc"), (SIZE{18, 11}));
}

TEST(Text, AlignmentPlacesTheReferencePoint) {
    // Box font, em 10: cells 6 x 11, ascent 8; a glyph box spans columns 1..4 and rows 1..7 of its cell.
    platform::BoxFontScope box;
    struct Case {
        UINT align;
        RECT cell;  // of "ab" drawn at (30, 20)
    } cases[] = {
        {TA_LEFT | TA_TOP, {30, 20, 42, 31}},
        {TA_RIGHT | TA_TOP, {18, 20, 30, 31}},
        {TA_CENTER | TA_TOP, {24, 20, 36, 31}},
        {TA_LEFT | TA_BASELINE, {30, 12, 42, 23}},
        {TA_RIGHT | TA_BOTTOM, {18, 9, 30, 20}},
    };
    // "ab" is 12 wide and 11 high. At (30, 20), right alignment starts it at 30 - 12 = 18 and
    // centring at 30 - 6 = 24; the baseline puts its top at 20 - 8 = 12 and the bottom at 20 - 11
    // = 9.
    for (const Case& k : cases) {
        Canvas c(60, 40, SENTINEL);
        FontScope f(c, arial(-10));
        SetTextAlign(c, k.align);
        SetBkColor(c, RGB(255, 255, 255));
        // The opaque background paints the whole cell white, which lets the bounding box of white
        // show where the cell lies, independently of the ink.
        SetBkMode(c, OPAQUE);
        ExtTextOutW(c, 30, 20, 0, nullptr, L"ab", 2, nullptr);
        const auto px = c.pixels();
        EXPECT_EQ(pixels::boundingBox(px, 60, RGB(255, 255, 255)), k.cell) << k.align;
        // The glyph boxes leave a blank column at each end and a blank row on top. For the first
        // case the ink is {31, 21, 41, 28}, with the last row, 27, seven below the cell's top.
        EXPECT_EQ(pixels::boundingBox(px, 60, INK),
                  (RECT{k.cell.left + 1, k.cell.top + 1, k.cell.right - 1, k.cell.top + 8}))
            << k.align;
    }
}

TEST(Text, OpaqueAndClippedOptions) {
    platform::BoxFontScope box;
    Canvas c(60, 30, SENTINEL);
    FontScope f(c, arial(-10));
    SetBkColor(c, RGB(255, 255, 255));
    // The rectangle must be filled all the same: ETO_OPAQUE does that whatever the background mode
    // is.
    SetBkMode(c, TRANSPARENT);
    const RECT bounds{10, 5, 20, 25};
    ExtTextOutW(c, 8, 6, ETO_OPAQUE | ETO_CLIPPED, &bounds, L"abcdef", 6, nullptr);
    const auto px = c.pixels();
    EXPECT_TRUE(pixels::untouchedOutside(px, 60, bounds, SENTINEL));
    EXPECT_EQ(pixels::boundingBox(px, 60, RGB(255, 255, 255)), bounds);
    // Text starts at x 8, so the box of "a" covers columns 9 to 12 and loses column 9 to the clip.
    // "b" covers 15 to 18 and "c" would begin at 21, past the edge. The rows are 6 + 1 to 6 + 7.
    EXPECT_EQ(pixels::boundingBox(px, 60, INK), (RECT{10, 7, 19, 14}));
}

TEST(Text, DrawTextMeasuresLinesExactly) {
    platform::BoxFontScope box;  // every character 6 wide, lines 11 high
    // The width is that of the rectangle passed in. "aa bb" needs 30, so it fits in 36 but not in
    // 29. In the single-line case the line break takes no width: four characters make 24.
    struct Case {
        const wchar_t* text;
        UINT format;
        LONG width;
        RECT expected;
    } cases[] = {
        {L"abc", DT_LEFT, 100, {5, 7, 5 + 18, 7 + 11}},
        {L"", DT_LEFT, 100, {5, 7, 5, 18}},                                   // one empty line
        {L"ab\r\ncdef\nx", DT_LEFT, 100, {5, 7, 5 + 24, 7 + 33}},             // CR LF and LF
        {L"last line break\n", DT_LEFT, 200, {5, 7, 5 + 90, 7 + 11}},          // opens no empty line
        {L"aa bb cc", DT_WORDBREAK, 36, {5, 7, 5 + 30, 7 + 22}},               // "aa bb" / "cc"
        {L"aa bb cc", DT_WORDBREAK, 29, {5, 7, 5 + 12, 7 + 33}},               // a word a line
        {L"abcdefghij kl", DT_WORDBREAK, 30, {5, 7, 5 + 60, 7 + 22}},          // a long word stays whole
        {L"a&b&&c", DT_LEFT, 100, {5, 7, 5 + 24, 18}},                          // prefixes go: "ab&c"
        {L"a&b", DT_LEFT | DT_NOPREFIX, 100, {5, 7, 5 + 18, 18}},
        {L"ab\ncd", DT_SINGLELINE | DT_CENTER | DT_VCENTER, 100, {5, 7, 5 + 24, 18}},
    };
    Canvas c(1, 1);
    FontScope f(c, arial(-10));
    for (const Case& k : cases) {
        // Far taller than any of the texts, so the bottom edge must come from the measuring. The
        // right edge may shrink or, for an overlong word, grow; the top left corner stays even
        // with centring.
        RECT r{5, 7, 5 + k.width, 500};
        const int h = DrawTextW(c, k.text, -1, &r, k.format | DT_CALCRECT);
        // A narrow stream does not print wide text, so the message gives only its address.
        EXPECT_EQ(r, k.expected) << static_cast<const void*>(k.text);
        EXPECT_EQ(h, k.expected.bottom - k.expected.top);
    }
}

TEST(Text, DrawTextPlacesAndClipsItsLines) {
    platform::BoxFontScope box;
    Canvas c(80, 60, SENTINEL);
    FontScope f(c, arial(-10));
    SetBkMode(c, TRANSPARENT);
    RECT r{10, 10, 70, 50};
    // Centred lines; the vertical centre needs a single line, so the text starts at the top.
    DrawTextW(c, L"ab\nabcd", -1, &r, DT_CENTER | DT_VCENTER);
    auto px = c.pixels();
    // In a width of 60, "abcd" starts at 10 + (60 - 24) / 2 = 28 and "ab" at 34, so the longer
    // line sets both sides: 29 to 51. The second line begins at 21, and its ink ends before 29.
    EXPECT_EQ(pixels::boundingBox(px, 80, INK), (RECT{10 + 18 + 1, 11, 10 + 42 - 1, 10 + 11 + 8}));
    // Nothing is drawn outside the rectangle.
    c.fill(SENTINEL);
    // Narrower than the text and lower than one line of 11, so the clip has to cut on the right
    // and at the bottom.
    RECT small{10, 10, 25, 15};
    DrawTextW(c, L"abcdefgh\nijkl", -1, &small, DT_LEFT);
    px = c.pixels();
    EXPECT_TRUE(pixels::untouchedOutside(px, 80, small, SENTINEL));
    // Some ink must remain, or drawing nothing at all would pass the check above.
    EXPECT_GT(pixels::countOf(px, INK), 0u);
}

TEST(Text, RealGlyphsStayInsideTheTextCell) {
    // Containment with the mapped Arial: ink only inside the extent at the reference point.
    Canvas c(200, 40, SENTINEL);
    FontScope f(c, arial(-20, FW_BOLD));
    SetBkMode(c, TRANSPARENT);
    SetTextColor(c, INK);
    const wchar_t* text = L"Wg 12.5 mW";
    ExtTextOutW(c, 7, 9, 0, nullptr, text, static_cast<UINT>(std::wcslen(text)), nullptr);
    const SIZE s = extent(c, text);
    const auto px = c.pixels();
    // One column past the extent is tolerated on the right; the other three sides are exact.
    EXPECT_TRUE(pixels::untouchedOutside(px, 200, RECT{7, 9, 7 + s.cx + 1, 9 + s.cy}, SENTINEL));
}

TEST(Text, ACaptureWritesDownWhatWasDrawnWithTheContextsState) {
    Canvas c(100, 40);
    FontScope font(c.dc(), arial(-12, FW_BOLD));
    SetTextColor(c.dc(), RGB(1, 2, 3));
    SetTextAlign(c.dc(), TA_RIGHT | TA_TOP);
    {
        platform::TextCapture capture;
        const RECT bounds{0, 0, 50, 20};
        ExtTextOutW(c.dc(), 40, 2, ETO_OPAQUE, &bounds, L"abc", 3, nullptr);
        ExtTextOutW(c.dc(), 0, 0, ETO_OPAQUE, &bounds, L"", 0, nullptr);  // a fill: no text
        RECT measured{0, 0, 100, 40};
        DrawTextW(c.dc(), L"measured", -1, &measured, DT_CALCRECT);
        RECT box{5, 6, 90, 30};
        // Recorded as one DrawText with its line break, not as one output for each line.
        DrawTextW(c.dc(), L"two\nlines", -1, &box, DT_CENTER);
        const auto records = capture.records();
        // Four calls leave two records, as the empty text and the DT_CALCRECT measuring add none.
        // This is an assertion because the checks below index the records.
        ASSERT_EQ(capture.texts(), (std::vector<std::wstring>{L"abc", L"two\nlines"}));
        EXPECT_EQ(records[0].call, platform::TextRecord::Call::ExtTextOut);
        EXPECT_EQ(records[0].face, L"Arial");
        // The height as it was asked for, not the resulting line height of 14.
        EXPECT_EQ(records[0].height, -12);
        EXPECT_EQ(records[0].weight, FW_BOLD);
        EXPECT_EQ(records[0].at.x, 40);
        EXPECT_EQ(records[0].rect.right, 50);
        EXPECT_EQ(records[0].flags, static_cast<UINT>(ETO_OPAQUE));
        EXPECT_EQ(records[0].align, static_cast<UINT>(TA_RIGHT | TA_TOP));
        EXPECT_EQ(records[0].textColour, RGB(1, 2, 3));
        EXPECT_EQ(records[1].call, platform::TextRecord::Call::DrawText);
        EXPECT_EQ(records[1].rect.left, 5);
        EXPECT_EQ(records[1].rect.bottom, 30);
        EXPECT_EQ(records[1].flags, static_cast<UINT>(DT_CENTER));
    }
    // Created after the first capture has ended, so it must hold none of the earlier texts.
    platform::TextCapture later;
    ExtTextOutW(c.dc(), 0, 0, 0, nullptr, L"x", 1, nullptr);
    EXPECT_EQ(later.texts().size(), 1u) << "only what is drawn while it lives";
}
