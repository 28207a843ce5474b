#pragma once
// The drawable content of a window: elements with their rectangles, sorted
// into a background list (drawn into the window's cached surface), a
// foreground list (drawn at every paint over a copy of it) and a tick list,
// and the rectangles waiting to be repainted. Elements are not owned here.

#include <optional>
#include <vector>

#include "platform/GdiTypes.h"

namespace Ui {

class GuiElement;
class Window;

class WindowLayout {
public:
    struct Item {
        platform::RECT rect;  // client coordinates of the window
        GuiElement* element;
    };

    WindowLayout() = default;
    virtual ~WindowLayout();
    WindowLayout(const WindowLayout&) = delete;
    WindowLayout& operator=(const WindowLayout&) = delete;

    // Fills the whole screen area with the background colour (the surface
    // clips it), then draws the visible background elements.
    virtual void paintBackground(platform::HDC dc);
    virtual void paintForeground(platform::HDC dc);
    // The one-second tick: elements that ask for it are repainted.
    virtual void tick();

    void addItem(GuiElement* element, const platform::RECT& rect);
    // Adds the rectangle to the pending foreground repaint.
    void invalidate(const platform::RECT& rect);
    // Adds it to the pending background (and foreground) repaint.
    void invalidateBackground(const platform::RECT& rect);
    // Repaints the element, with its background when it draws in that pass.
    void invalidateElement(const GuiElement* element);
    void redrawElement(const GuiElement* element);
    // The element must have an item.
    void moveElement(const GuiElement* element, const platform::RECT& rect);
    // {0, 0, 0, 0} for an element without an item.
    platform::RECT elementRect(const GuiElement* element) const;

    platform::COLORREF backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(platform::COLORREF colour) { m_backgroundColor = colour; }
    const std::optional<platform::RECT>& pendingBackground() const { return m_pendingBackground; }
    const std::optional<platform::RECT>& pendingForeground() const { return m_pendingForeground; }
    const std::vector<Item>& items() const { return m_items; }
    Window* window() const { return m_window; }

protected:
    const Item* findItem(const GuiElement* element) const;
    Item* findItem(const GuiElement* element);

    platform::COLORREF m_backgroundColor = 0xFFFFFF;
    std::vector<Item> m_items;
    std::vector<std::size_t> m_background;
    std::vector<std::size_t> m_foreground;
    std::vector<std::size_t> m_tick;
    std::optional<platform::RECT> m_pendingBackground;
    std::optional<platform::RECT> m_pendingForeground;
    Window* m_window = nullptr;

private:
    friend class Window;
};

}  // namespace Ui
