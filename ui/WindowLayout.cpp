/*
 * Keeps a window's elements as items and draws them in two passes, each driven by a list of
 * indexes into the one item vector. Requests from ticks, moves and elements grow a single pending
 * rectangle per pass, and a background request also counts as a foreground one. When a window is
 * attached it is told of each request, and each paint pass clears its own pending rectangle before
 * drawing.
 */
#include "ui/WindowLayout.h"

#include "cegui/Drawing.h"
#include "core/Failure.h"
#include "platform/Gdi.h"
#include "ui/Window.h"
#include "ui/elements/GuiElement.h"

namespace Ui {

using platform::RECT;

namespace {
// Keeps one rectangle, not a region: two small requests in opposite corners also cover what lies
// between them.
void merge(std::optional<RECT>& pending, const RECT& rect) {
    pending = pending ? platform::unionOf(*pending, rect) : rect;
}
}  // namespace

// The window holds a plain pointer to its layout, so it must let go of it before this object is
// gone.
WindowLayout::~WindowLayout() {
    if (m_window) m_window->setLayout(nullptr);
}

void WindowLayout::paintBackground(platform::HDC dc) {
    // Cleared before the elements draw, so that a request made while drawing stays pending for the
    // next paint instead of being lost.
    m_pendingBackground.reset();
    cegui::fillSolidRect(dc, RECT{0, 0, platform::SCREEN_WIDTH, platform::SCREEN_HEIGHT}, m_backgroundColor);
    for (std::size_t index : m_background) {
        const Item& item = m_items[index];
        // RectVisible tests the device context's clip region, so elements outside the area being
        // repainted are skipped.
        if (platform::RectVisible(dc, &item.rect) && item.element->isVisible())
            item.element->drawBackground(dc, item.rect);
    }
}

void WindowLayout::paintForeground(platform::HDC dc) {
    m_pendingForeground.reset();
    for (std::size_t index : m_foreground) {
        const Item& item = m_items[index];
        if (platform::RectVisible(dc, &item.rect) && item.element->isVisible())
            item.element->drawForeground(dc, item.rect);
    }
}

void WindowLayout::tick() {
    for (std::size_t index : m_tick) {
        bool redraw = false;
        m_items[index].element->tick(redraw);
        if (redraw) invalidate(m_items[index].rect);
    }
}

void WindowLayout::addItem(GuiElement* element, const RECT& rect) {
    // The lists hold indexes because push_back may move the items, which would break pointers.
    // Elements are drawn in the order they were added, later ones on top.
    const std::size_t index = m_items.size();
    m_items.push_back(Item{rect, element});
    const int layer = element->layer();
    if (layer & LAYER_BACKGROUND) m_background.push_back(index);
    if (layer & LAYER_FOREGROUND) {
        m_foreground.push_back(index);
        if (element->ticks()) m_tick.push_back(index);
    }
}

void WindowLayout::invalidate(const RECT& rect) {
    merge(m_pendingForeground, rect);
    if (m_window) m_window->invalidate(rect);
}

void WindowLayout::invalidateBackground(const RECT& rect) {
    // Merged before the window is told, so the background rectangle is already in place when the
    // window reacts to the foreground request.
    merge(m_pendingBackground, rect);
    invalidate(rect);
}

void WindowLayout::invalidateElement(const GuiElement* element) {
    const Item* item = findItem(element);
    if (!item) return;
    if (element->layer() & LAYER_BACKGROUND)
        invalidateBackground(item->rect);
    else
        invalidate(item->rect);
}

// Leaves the cached background as it is, even for an element that also draws there;
// invalidateElement covers that case.
void WindowLayout::redrawElement(const GuiElement* element) {
    if (const Item* item = findItem(element)) invalidate(item->rect);
}

void WindowLayout::moveElement(const GuiElement* element, const RECT& rect) {
    Item* item = findItem(element);
    CHECK_CONDITION(item != nullptr);
    // The old place is requested before the rectangle is overwritten, otherwise the element's
    // image would stay in the cached surface there.
    invalidateBackground(item->rect);
    item->rect = rect;
    invalidateBackground(rect);
}

RECT WindowLayout::elementRect(const GuiElement* element) const {
    const Item* item = findItem(element);
    return item ? item->rect : RECT{};
}

const WindowLayout::Item* WindowLayout::findItem(const GuiElement* element) const {
    for (const Item& item : m_items)
        if (item.element == element) return &item;
    return nullptr;
}

WindowLayout::Item* WindowLayout::findItem(const GuiElement* element) {
    for (Item& item : m_items)
        if (item.element == element) return &item;
    return nullptr;
}

}  // namespace Ui
