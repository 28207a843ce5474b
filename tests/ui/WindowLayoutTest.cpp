// Windows composing their layout: the cached background, the foreground
// over it, invalidation, ticks and moves.

#include <gtest/gtest.h>

#include "cegui/Drawing.h"
#include "platform/Framebuffer.h"
#include "platform/Gdi.h"
#include "platform/Windowing.h"
#include "support/Pixels.h"
#include "ui/Window.h"
#include "ui/WindowLayout.h"
#include "ui/elements/GuiElement.h"

using namespace platform::gdi;

namespace {

// None of the elements or backgrounds below is painted in this colour, so a screen pixel that
// still holds it was not written by a paint.
constexpr COLORREF SENTINEL = 0x00FF00FF;

// Fills its rectangle with its colour and counts its calls.
class Swatch : public Ui::GuiElement {
public:
    Swatch(int layer, COLORREF colour, bool ticks = false) : GuiElement(ticks), m_layer(layer), m_colour(colour) {}
    // Both passes below end here, so draws is the sum of the background and foreground calls, and
    // zero draws means that neither pass reached the element.
    void draw(HDC dc, const RECT& rect) override {
        ++draws;
        cegui::fillSolidRect(dc, rect, m_colour);
    }
    void drawBackground(HDC dc, const RECT& rect) override {
        ++backgrounds;
        draw(dc, rect);
    }
    void drawForeground(HDC dc, const RECT& rect) override {
        ++foregrounds;
        draw(dc, rect);
    }
    int layer() const override { return m_layer; }
    // The flag is overwritten on each call, not only raised, so an element with wantsRedraw false
    // answers a plain no.
    void tick(bool& redraw) override {
        ++ticks;
        redraw = wantsRedraw;
    }
    bool isVisible() const override { return visible; }

    int draws = 0, backgrounds = 0, foregrounds = 0, ticks = 0;
    bool visible = true;
    bool wantsRedraw = false;
    int m_layer;
    COLORREF m_colour;
};

// Runs the queue dry on the calling thread. WM_PAINT keeps coming while a window has an invalid
// area, so the loop ends only because a dispatched paint validates it.
void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

class WindowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Messages left over are dispatched before the fill; a late paint after it would overwrite
        // the sentinel pixels that the tests count.
        pump();
        platform::Framebuffer::instance().fill(SENTINEL);
    }
    void TearDown() override { pump(); }
};

}  // namespace

TEST_F(WindowLayoutTest, OnlyForegroundElementsWithTheFlagAreTicked) {
    Ui::WindowLayout layout;
    Swatch backgroundOnly(Ui::LAYER_BACKGROUND, 1, true);
    Swatch foreground(Ui::LAYER_FOREGROUND, 2, true);
    Swatch both(Ui::LAYER_BOTH, 3, true);
    Swatch unticked(Ui::LAYER_FOREGROUND, 4, false);
    // All four share one rectangle, so the pending area expected below is the same 10 by 10
    // whichever element asks for the redraw.
    for (Swatch* s : {&backgroundOnly, &foreground, &both, &unticked}) layout.addItem(s, RECT{0, 0, 10, 10});
    both.wantsRedraw = true;
    layout.tick();
    EXPECT_EQ(backgroundOnly.ticks, 0);
    EXPECT_EQ(foreground.ticks, 1);
    EXPECT_EQ(both.ticks, 1);
    EXPECT_EQ(unticked.ticks, 0);
    ASSERT_TRUE(layout.pendingForeground());  // the redraw that was asked for
    EXPECT_EQ(*layout.pendingForeground(), (RECT{0, 0, 10, 10}));
}

TEST_F(WindowLayoutTest, InvisibleElementsAreSkippedButKeepTheirPlace) {
    Ui::WindowLayout layout;
    Swatch hidden(Ui::LAYER_BOTH, RGB(1, 0, 0));
    Swatch shown(Ui::LAYER_BOTH, RGB(0, 1, 0));
    layout.addItem(&hidden, RECT{0, 0, 10, 10});
    layout.addItem(&shown, RECT{10, 0, 20, 10});
    hidden.visible = false;
    // The layout is painted straight into a canvas without a window or messages, so each pass runs
    // exactly once.
    pixels::Canvas c(320, 240, SENTINEL);
    layout.paintBackground(c);
    layout.paintForeground(c);
    EXPECT_EQ(hidden.draws, 0);
    EXPECT_EQ(shown.backgrounds, 1);
    EXPECT_EQ(shown.foregrounds, 1);
    EXPECT_EQ(layout.elementRect(&hidden), (RECT{0, 0, 10, 10}));
    EXPECT_EQ(layout.items()[0].element, &hidden);
    // The background pass fills the whole screen area, whatever the target.
    const auto px = c.pixels();
    // Only the shown swatch's 10 by 10 pixels differ from the white default background: 76800 -
    // 100 = 76700. The hidden swatch's place counts as white too.
    EXPECT_EQ(pixels::countOf(px, RGB(255, 255, 255)), 320u * 240u - 100u);
}

TEST_F(WindowLayoutTest, TwoInvalidationsBeforeAPaintBecomeOnePaintOfTheirUnion) {
    Ui::Window window(0, 0, 320, 240);
    Ui::WindowLayout layout;
    Swatch a(Ui::LAYER_FOREGROUND, RGB(0, 0, 200));
    Swatch b(Ui::LAYER_FOREGROUND, RGB(0, 200, 0));
    layout.addItem(&a, RECT{10, 10, 30, 30});
    layout.addItem(&b, RECT{100, 50, 120, 60});
    window.setLayout(&layout);
    // Attaching the layout brings a first paint. It has to be over before the counters are reset,
    // or it would be counted with the paint under test.
    pump();
    a.foregrounds = b.foregrounds = 0;

    layout.invalidate(RECT{10, 10, 30, 30});
    layout.invalidate(RECT{100, 50, 120, 60});
    // The union takes the smallest left and top (10, 10) and the largest right and bottom (120,
    // 60), so it also covers the gap between the two elements.
    EXPECT_EQ(*layout.pendingForeground(), (RECT{10, 10, 120, 60}));
    MSG m;
    int paints = 0;
    // Same loop as pump(), written out here to count the WM_PAINT messages on their way.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        paints += m.message == WM_PAINT;
        DispatchMessageW(&m);
    }
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(a.foregrounds, 1);
    EXPECT_EQ(b.foregrounds, 1);
    EXPECT_FALSE(layout.pendingForeground());
    // Locals die in reverse order, so the layout goes before the window. Detaching it first means
    // the window is not left attached to a layout that is gone.
    window.setLayout(nullptr);
}

TEST_F(WindowLayoutTest, AMoveRepaintsTheBackgroundUnderTheOldAndTheNewPlace) {
    Ui::Window window(0, 0, 320, 240);
    Ui::WindowLayout layout;
    layout.setBackgroundColor(RGB(250, 250, 250));
    Swatch s(Ui::LAYER_BACKGROUND, RGB(200, 0, 0));
    layout.addItem(&s, RECT{0, 0, 20, 20});
    window.setLayout(&layout);
    pump();
    layout.moveElement(&s, RECT{100, 100, 120, 120});
    // The old place {0, 0, 20, 20} and the new one {100, 100, 120, 120} join into one area, so a
    // single paint both erases and redraws.
    EXPECT_EQ(*layout.pendingBackground(), (RECT{0, 0, 120, 120}));
    pump();
    const auto px = platform::screenSnapshot();
    // The box would start at 0, 0 if any red were left at the old place.
    EXPECT_EQ(pixels::boundingBox(px, 320, RGB(200, 0, 0)), (RECT{100, 100, 120, 120}));
    // Snapshots are stored row by row, 320 pixels each, so this is x 5, y 5, inside the place the
    // element has left.
    EXPECT_EQ(px[5 * 320 + 5], RGB(250, 250, 250));
    EXPECT_EQ(layout.elementRect(&s), (RECT{100, 100, 120, 120}));
    window.setLayout(nullptr);
}

TEST_F(WindowLayoutTest, APaintComposesOnlyInsideItsClipBox) {
    // The arguments are edges, not sizes: the client area is 200 by 100, with its origin at screen
    // position 20, 10.
    Ui::Window window(20, 10, 220, 110);  // a window smaller than the screen
    Ui::WindowLayout layout;
    layout.setBackgroundColor(RGB(0, 0, 120));
    Swatch back(Ui::LAYER_BACKGROUND, RGB(0, 120, 0));
    Swatch front(Ui::LAYER_FOREGROUND, RGB(120, 0, 0));
    layout.addItem(&back, RECT{0, 0, 100, 100});
    layout.addItem(&front, RECT{50, 50, 150, 60});
    window.setLayout(&layout);
    pump();
    auto px = platform::screenSnapshot();
    EXPECT_TRUE(pixels::untouchedOutside(px, 320, RECT{20, 10, 220, 110}, SENTINEL));
    // Client coordinates move by the window's origin: {50, 50, 150, 60} plus 20, 10 gives {70, 60,
    // 170, 70}.
    EXPECT_EQ(pixels::boundingBox(px, 320, RGB(120, 0, 0)), (RECT{70, 60, 170, 70}));
    // The front element hides the part of the back one between x 50 and 100 on 10 rows, so 10000 -
    // 500 = 9500 green pixels stay visible.
    EXPECT_EQ(pixels::countOf(px, RGB(0, 120, 0)), 100u * 100u - 50u * 10u);

    // Repainting a small part touches only that part of the screen.
    platform::Framebuffer::instance().fill(SENTINEL);
    layout.invalidate(RECT{40, 40, 60, 70});
    pump();
    px = platform::screenSnapshot();
    // The invalidated client area {40, 40, 60, 70} shifted by 20, 10.
    const RECT onScreen{60, 50, 80, 80};
    EXPECT_TRUE(pixels::untouchedOutside(px, 320, onScreen, SENTINEL));
    // No sentinel may survive inside the 20 by 30 clip box either, since the background and the
    // elements together cover it.
    EXPECT_EQ(pixels::countOf(px, SENTINEL), 320u * 240u - 20u * 30u);
    // The front element spans x 70 to 170 on the screen, but the clip box ends at 80, so only its
    // first 10 columns appear.
    EXPECT_EQ(pixels::boundingBox(px, 320, RGB(120, 0, 0)), (RECT{70, 60, 80, 70}));
    window.setLayout(nullptr);
}

TEST_F(WindowLayoutTest, AWindowWithoutLayoutLeavesTheScreenAsItWas) {
    platform::Framebuffer::instance().fill(RGB(1, 2, 3));  // the start-up picture, say
    Ui::Window base(0, 0, 320, 240);
    MSG m;
    // A new window starts out invalid, so its first message is a paint even though it has no
    // layout to draw.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    DispatchMessageW(&m);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));  // validated: no paint comes again
    EXPECT_EQ(pixels::countOf(platform::screenSnapshot(), RGB(1, 2, 3)), 320u * 240u);
    EXPECT_EQ(base.clientSize(), (SIZE{320, 240}));
    // The window sits at the screen's origin, so client and screen coordinates agree.
    EXPECT_EQ(base.clientToScreen(POINT{5, 6}), (POINT{5, 6}));
}

TEST_F(WindowLayoutTest, ElementsWithoutAnItemAreIgnored) {
    Ui::WindowLayout layout;
    Swatch stranger(Ui::LAYER_BOTH, 0);
    // Neither call may leave an area pending for an element that was never added, and its
    // rectangle reads as empty.
    layout.invalidateElement(&stranger);
    layout.redrawElement(&stranger);
    EXPECT_FALSE(layout.pendingForeground());
    EXPECT_EQ(layout.elementRect(&stranger), RECT{});
}
