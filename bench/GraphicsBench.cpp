// Drawing speed: a full repaint of a window composed like a measurement
// screen (texts, fills, icons, a plot copied in, soft-key captions through
// their raster operation), and a whole-screen SRCCOPY against a plain
// memcpy of the same bytes, measured side by side.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/Font.h"
#include "cegui/Icon.h"
#include "cegui/Instance.h"
#include "cegui/MemoryDc.h"
#include "cegui/ScreenDc.h"
#include "cegui/SelectedObject.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/Windowing.h"
#include "ui/Window.h"
#include "ui/WindowLayout.h"
#include "ui/elements/GuiElement.h"

using namespace platform::gdi;

namespace {

// A negative height asks GDI for the height of the characters, a positive one for that of the
// whole cell; the callers here pass -44, -20 and -12.
LOGFONTW arial(LONG height, LONG weight) {
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::wcscpy(lf.lfFaceName, L"Arial");
    return lf;
}

// Texts in a font and colour over a filled box.
class Label : public Ui::GuiElement {
public:
    // The font is built once here, so a repaint pays for selecting it and not for creating it.
    Label(std::wstring text, LONG height, LONG weight, int layer)
        : GuiElement(false), m_text(std::move(text)), m_font(arial(height, weight)), m_layer(layer) {}
    void draw(HDC dc, const RECT& rect) override {
        cegui::fillSolidRect(dc, rect, RGB(240, 244, 250));
        cegui::SelectedObject font(dc, m_font);
        cegui::TextColor colour(dc, RGB(10, 20, 60));
        // Without the transparent mode the text would fill its character cells with the DC's
        // background colour, over the box just painted.
        cegui::BkMode mode(dc, TRANSPARENT);
        RECT r = rect;
        cegui::drawText(dc, m_text, r, DT_RIGHT | DT_NOPREFIX);
    }
    int layer() const override { return m_layer; }

private:
    std::wstring m_text;
    cegui::Font m_font;
    int m_layer;
};

// A plot kept off screen and copied in.
class Plot : public Ui::GuiElement {
public:
    // The picture's 300 by 90 pixels match the rectangle the benchmark gives this element, so
    // draw() copies all of it one to one.
    Plot() : GuiElement(false), m_plot(cegui::ScreenDc(), 300, 90) {
        cegui::fillSolidRect(m_plot, RECT{0, 0, 300, 90}, RGB(255, 255, 255));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
        cegui::SelectedObject selected(m_plot, pen, false);
        MoveToEx(m_plot, 0, 45, nullptr);
        // The remainder runs from 0 to 60, so y stays between 15 and 75, inside the picture, and
        // the jagged curve is the same in every run. At x = 3, 23757 % 61 is 28 and y is 43.
        for (int x = 0; x < 300; x += 3) LineTo(m_plot, x, 45 + (x * 7919 % 61) - 30);
    }
    void draw(HDC dc, const RECT& rect) override {
        cegui::bitBlt(dc, rect, m_plot, POINT{0, 0}, SRCCOPY);
    }
    int layer() const override { return Ui::LAYER_FOREGROUND; }

private:
    cegui::MemoryDc m_plot;
};

// Soft-key captions: black on white in a small picture, painted in the
// foreground colour through the brush raster operation; and a status icon.
class Bar : public Ui::GuiElement {
public:
    Bar() : GuiElement(false), m_font(arial(-12, FW_BOLD)), m_icon(104) {}
    void draw(HDC dc, const RECT& rect) override {
        cegui::line(dc, POINT{rect.left, rect.top}, POINT{rect.right, rect.top});
        // The raster operation takes its colour from the brush selected in the destination, so the
        // brush goes into dc and not into caption.
        cegui::SelectedObject brush(dc, CreateSolidBrush(RGB(0, 40, 120)), false);
        // Created in every draw, so its cost is part of the measured repaint; the four captions
        // share it.
        cegui::MemoryDc caption(cegui::ScreenDc(), 80, 17);
        cegui::SelectedObject font(caption, m_font);
        SetBkMode(caption, TRANSPARENT);
        const wchar_t* captions[] = {L"Menu", L"Range", L"Zero", L"Log"};
        for (int i = 0; i < 4; ++i) {
            // Wipes the previous caption. White is also the value that leaves the destination as
            // it is in the copy below, while black pixels take the brush.
            cegui::fillSolidRect(caption, RECT{0, 0, 80, 17}, RGB(255, 255, 255));
            cegui::extTextOut(caption, captions[i], POINT{20, 2});
            // Four cells of 80 by 17 pixels fill the 320-pixel bar. With rect.top at 219, caption
            // 2 lands at x 160 to 240, y 221 to 238.
            cegui::bitBlt(dc, RECT{rect.left + 80 * i, rect.top + 2, rect.left + 80 * (i + 1), rect.top + 19}, caption,
                          POINT{0, 0}, ROP_PSDPXAX);
        }
        if (m_icon) cegui::drawIcon(dc, 306, 0, m_icon.handle(), RGB(0, 120, 0));
    }
    int layer() const override { return Ui::LAYER_BACKGROUND; }

private:
    cegui::Font m_font;
    cegui::Icon m_icon;
};

// Returns as soon as the queue is empty; it never waits for a message.
void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

void BM_FullRepaint(benchmark::State& state) {
    // Comes before any element is built, Bar with its icon included.
    cegui::setInstance(platform::applicationInstance());
    Ui::Window window(0, 0, 320, 240);
    Ui::WindowLayout layout;
    std::vector<std::unique_ptr<Ui::GuiElement>> elements;
    // The vector owns the element; the layout is handed the bare pointer and the rectangle.
    auto add = [&](Ui::GuiElement* e, RECT r) {
        elements.emplace_back(e);
        layout.addItem(e, r);
    };
    add(new Label(L"12.345", -44, FW_BOLD, Ui::LAYER_FOREGROUND), RECT{10, 20, 250, 70});
    add(new Label(L"mW", -20, FW_NORMAL, Ui::LAYER_FOREGROUND), RECT{250, 40, 310, 70});
    const wchar_t* texts[] = {L"Thermopile", L"Range 3 W", L"Avg 10 s", L"1064 nm", L"Max 12.9 mW", L"Min 11.2 mW"};
    // Three columns and two rows: i = 4 gives RECT{110, 88, 210, 104}. Odd entries go to the
    // background layer, so both layers have texts to draw.
    for (int i = 0; i < 6; ++i)
        add(new Label(texts[i], -12, FW_NORMAL, i % 2 ? Ui::LAYER_BACKGROUND : Ui::LAYER_FOREGROUND),
            RECT{10 + 100 * (i % 3), 72 + 16 * (i / 3), 110 + 100 * (i % 3), 88 + 16 * (i / 3)});
    add(new Plot, RECT{10, 110, 310, 200});
    add(new Bar, RECT{0, 219, 320, 240});
    window.setLayout(&layout);
    // Messages left over from the setup are handled here, outside the timed loop.
    pump();
    const RECT all{0, 0, 320, 240};
    for (auto _ : state) {
        // UpdateWindow paints at once, but only if something is marked invalid, so each round has
        // to invalidate first.
        layout.invalidateBackground(all);
        UpdateWindow(window.handle());
    }
    // The window is declared before the layout and so outlives it; it must let go of the layout
    // before that is destroyed.
    window.setLayout(nullptr);
    state.SetLabel("background and foreground of the whole screen");
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

// Each iteration times both halves back to back, so a change in the machine's load tends to touch
// both. The framework's own time covers the two together; the separate figures are in the
// counters.
void BM_ScreenCopyAgainstMemcpy(benchmark::State& state) {
    cegui::ScreenDc screen;
    cegui::MemoryDc from(screen, 320, 240);
    cegui::MemoryDc to(screen, 320, 240);
    std::vector<COLORREF> a(320 * 240, 0x123456), b(320 * 240);
    using clock = std::chrono::steady_clock;
    clock::duration blit{}, copy{};
    constexpr int rounds = 200;
    for (auto _ : state) {
        const auto t0 = clock::now();
        for (int i = 0; i < rounds; ++i) BitBlt(to, 0, 0, 320, 240, from, 0, 0, SRCCOPY);
        const auto t1 = clock::now();
        for (int i = 0; i < rounds; ++i) {
            std::memcpy(b.data(), a.data(), a.size() * sizeof(COLORREF));
            // These two keep the compiler from dropping copies whose result is never read.
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
        }
        const auto t2 = clock::now();
        blit += t1 - t0;
        copy += t2 - t1;
    }
    // Copies made by each side: 5 iterations make 1,000, and the summed times divided by that give
    // the mean of one copy.
    const double n = static_cast<double>(state.iterations()) * rounds;
    const double blitNs = std::chrono::duration<double, std::nano>(blit).count() / n;
    const double copyNs = std::chrono::duration<double, std::nano>(copy).count() / n;
    state.counters["bitblt_ns"] = blitNs;
    state.counters["memcpy_ns"] = copyNs;
    // Above 1 the blit is the slower: 30,000 ns against 20,000 ns gives 1.5.
    state.counters["ratio"] = blitNs / copyNs;
}
BENCHMARK(BM_ScreenCopyAgainstMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
