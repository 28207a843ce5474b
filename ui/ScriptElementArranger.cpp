/*
 * Computes the rectangle of one layout entry within the space offered to it, handling the
 * horizontal and vertical directions separately through the same span code. In each direction the
 * entry's positions first move the edges of the space, then the entry's size is obtained for the
 * moved edges, and finally the alignment places that size between them. The output rectangle is
 * written before entryPlaced is told of both the moved space and the result.
 */
#include "ui/ScriptElementArranger.h"

#include <functional>

#include "ui/ScriptError.h"
#include "ui/ScriptLayoutParsing.h"
#include "ui/ScriptRef.h"

namespace Ui {

using platform::LONG;
using platform::RECT;
using namespace ScriptLayoutParsing;

namespace {

// One direction of an entry: its two edges (l..r or t..b) and its
// placement along them. Rectangles are read and written in that direction.
struct Span {
    LONG low;
    LONG high;
};

Span spanOf(const RECT& rect, bool horizontal) {
    return horizontal ? Span{rect.left, rect.right} : Span{rect.top, rect.bottom};
}

template <typename Position>
void applyEdges(Span& span, const std::optional<Position>& low, const std::optional<Position>& high,
                const Span& available, const std::function<Span(const std::wstring&)>& ofSpan) {
    auto edge = [&](const Position& position) {
        // An edge is measured from the named rectangle if the position has one, else from the
        // available space. A low edge with at equal to 1, a named span of 20..60 and a margin of 5
        // lands at 65.
        const Span ref = position.of ? ofSpan(*position.of) : available;
        return position.at == static_cast<typename Position::At>(1) ? ref.high : ref.low;
    };
    // Positive margins point inward: margins of 10 on both ends of 0..100 give 10..90. The sum is
    // formed in long long so that it can be clamped rather than overflow. An absent position
    // leaves its edge alone.
    if (low) span.low = clampCoordinate(static_cast<long long>(edge(*low)) + low->margin.value_or(0));
    if (high) span.high = clampCoordinate(static_cast<long long>(edge(*high)) - high->margin.value_or(0));
}

// lowAnchor/highAnchor: whether the menu location puts the low or the high
// edge at the anchor coordinate.
Span place(Alignment::Align align, const Span& space, LONG size, const std::optional<MenuLocation>& menuLocation,
           LONG anchor, bool lowAnchor, bool highAnchor) {
    switch (align) {
    case Alignment::Fill:
        return space;
    case Alignment::Left:
    case Alignment::Top:
        return {space.low, space.low + size};
    case Alignment::Right:
    case Alignment::Bottom:
        return {space.high - size, space.high};
    case Alignment::Center: {
        // Both halves round toward zero, so a size of 5 in 0..10 lands at 3..8.
        const LONG low = space.low + (space.high - space.low) / 2 - size / 2;
        return {low, low + size};
    }
    case Alignment::Menu: {
        if (!menuLocation) throw ScriptError("UiScriptElementArrange: 'Menu' alignment is invalid here");
        // With neither anchor flag the span starts at 0 and only the two limits below move it;
        // with both, the low anchor wins.
        Span placed{0, size};
        if (lowAnchor)
            placed = {anchor, anchor + size};
        else if (highAnchor)
            placed = {anchor - size, anchor};
        if (placed.high > space.high) placed = {space.high - size, space.high};
        // Checked last, so the low edge wins when the size exceeds the space: size 120 at anchor
        // 30 in 0..100 goes from 30..150 to -20..100 and ends as 0..120.
        if (placed.low < space.low) placed = {space.low, space.low + size};
        return placed;
    }
    }
    return space;
}

template <typename Position>
Alignment::Align defaultAlign(const std::optional<Position>& low, const std::optional<Position>& high,
                              Alignment::Align lowAlign, Alignment::Align highAlign) {
    // A single given edge holds the entry to that side at its own size; with both or neither it
    // fills the span.
    if (low && !high) return lowAlign;
    if (high && !low) return highAlign;
    return Alignment::Fill;
}

}  // namespace

void ScriptElementArranger::arrange(RECT& placed, const ScriptRef& entry, const RECT& available,
                                    const std::optional<MenuLocation>& menuLocation) {
    const Positions positions = readPositions(entry);

    // The edges of the space, moved by the positions; not in a direction in
    // which the space has no extent (a collapsed group's members).
    auto edges = [&](bool horizontal, const auto& low, const auto& high) {
        const Span space = spanOf(available, horizontal);
        Span span = space;
        if (space.high != space.low)
            applyEdges(span, low, high, space,
                       [this, horizontal](const std::wstring& name) { return spanOf(ofRect(name), horizontal); });
        return span;
    };
    const Span horizontal = edges(true, positions.left, positions.right);
    const Span vertical = edges(false, positions.top, positions.bottom);

    const platform::SIZE size = entrySize(horizontal.low, vertical.low, horizontal.high, vertical.high);
    const LONG cx = clampCoordinate(size.cx);
    const LONG cy = clampCoordinate(size.cy);

    const Alignment alignment = readAlignment(entry);
    const Alignment::Align hAlign = alignment.hAlign.value_or(
        defaultAlign(positions.left, positions.right, Alignment::Left, Alignment::Right));
    const Alignment::Align vAlign = alignment.vAlign.value_or(
        defaultAlign(positions.top, positions.bottom, Alignment::Top, Alignment::Bottom));

    const LONG x = menuLocation ? clampCoordinate(menuLocation->x) : 0;
    const LONG y = menuLocation ? clampCoordinate(menuLocation->y) : 0;
    const unsigned flags = menuLocation ? menuLocation->flags : 0;
    const Span h = place(hAlign, horizontal, cx, menuLocation, x, flags & MENU_LEFT_AT_X, flags & MENU_RIGHT_AT_X);
    const Span v = place(vAlign, vertical, cy, menuLocation, y, flags & MENU_TOP_AT_Y, flags & MENU_BOTTOM_AT_Y);
    placed = RECT{h.low, v.low, h.high, v.high};

    entryPlaced(RECT{horizontal.low, vertical.low, horizontal.high, vertical.high}, placed);
}

}  // namespace Ui
