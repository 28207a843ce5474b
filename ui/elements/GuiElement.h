#pragma once
// The root of everything a window layout draws: an element paints itself
// into the rectangle it is given, in the background pass, the foreground
// pass or both (its layer), and may ask for a repaint on the one-second tick.

#include "platform/GdiTypes.h"

namespace Ui {

// Layer bits.
constexpr int LAYER_BACKGROUND = 1;
constexpr int LAYER_FOREGROUND = 2;
constexpr int LAYER_BOTH = 3;

class GuiElement {
public:
    explicit GuiElement(bool ticks) : m_ticks(ticks) {}
    virtual ~GuiElement() = default;
    GuiElement(const GuiElement&) = delete;
    GuiElement& operator=(const GuiElement&) = delete;

    virtual void draw(platform::HDC, const platform::RECT&) {}
    // The static part, cached by the window; the value-dependent part, drawn at every paint.
    virtual void drawBackground(platform::HDC dc, const platform::RECT& rect) { draw(dc, rect); }
    virtual void drawForeground(platform::HDC dc, const platform::RECT& rect) { draw(dc, rect); }
    virtual int layer() const = 0;
    // Once a second; set redraw to have the element's rectangle repainted.
    virtual void tick(bool& redraw) { (void)redraw; }
    virtual bool isVisible() const { return true; }

    // Fixed at construction: only foreground elements with it are ticked.
    bool ticks() const { return m_ticks; }

protected:
    bool m_ticks;
};

}  // namespace Ui
