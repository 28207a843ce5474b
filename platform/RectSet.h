#pragma once
// A set of pixels kept as a union of disjoint rectangles: clip regions,
// update regions and the visible parts of windows. Small by nature (a few
// rectangles), so the operations are plain loops over the list.

#include <vector>

#include "platform/GdiTypes.h"

namespace platform {

class RectSet {
public:
    RectSet() = default;
    explicit RectSet(const RECT& r) { unite(r); }

    bool empty() const { return m_rects.empty(); }
    const std::vector<RECT>& rects() const { return m_rects; }
    // The smallest rectangle holding every pixel; {0, 0, 0, 0} when empty.
    RECT bounds() const;
    // NULLREGION, SIMPLEREGION (one rectangle's pixels) or COMPLEXREGION.
    int kind() const;

    void clear() { m_rects.clear(); }
    void unite(const RECT& r);
    void unite(const RectSet& other);
    void subtract(const RECT& r);
    void subtract(const RectSet& other);
    void intersect(const RECT& r);
    void intersect(const RectSet& other);
    void exclusiveOr(const RectSet& other);
    void offset(LONG dx, LONG dy);

    bool contains(POINT p) const;
    bool intersects(const RECT& r) const;
    // Same pixels, however the rectangles are cut.
    bool samePixels(const RectSet& other) const;

private:
    // Joins neighbours that form one rectangle, so that sets grown piece by
    // piece stay short.
    void coalesce();

    std::vector<RECT> m_rects;
};

}  // namespace platform
