/*
 * Keeps a pixel set as a list of rectangles that never overlap, and does the set algebra on that
 * list. Adding and removing both rest on cutting one rectangle by another into disjoint pieces.
 * The operations that can leave neighbours with a common edge finish by merging them, while
 * clipping to one rectangle and shifting skip that step. Counting area and intersecting two lists
 * pairwise are right only because the rectangles stay disjoint.
 */
#include "platform/RectSet.h"

namespace platform {

namespace {

// Appends the parts of a that lie outside b (at most four).
void appendDifference(const RECT& a, const RECT& b, std::vector<RECT>& out) {
    // The top and bottom bands take the full width of a, and the side pieces only the rows of the
    // common part, so no pieces overlap. For a = {0, 0, 10, 10} and b = {2, 3, 5, 6} they are {0,
    // 0, 10, 3}, {0, 6, 10, 10}, {0, 3, 2, 6} and {5, 3, 10, 6}: 91 pixels, 100 less the 9
    // removed.
    const RECT common = intersect(a, b);
    if (isEmpty(common)) {
        out.push_back(a);
        return;
    }
    if (a.top < common.top) out.push_back(RECT{a.left, a.top, a.right, common.top});
    if (common.bottom < a.bottom) out.push_back(RECT{a.left, common.bottom, a.right, a.bottom});
    if (a.left < common.left) out.push_back(RECT{a.left, common.top, common.left, common.bottom});
    if (common.right < a.right) out.push_back(RECT{common.right, common.top, a.right, common.bottom});
}

long long area(const RECT& r) { return static_cast<long long>(width(r)) * height(r); }

}  // namespace

RECT RectSet::bounds() const {
    RECT b{};
    for (const RECT& r : m_rects) b = unionOf(b, r);
    return b;
}

int RectSet::kind() const {
    if (m_rects.empty()) return NULLREGION;
    long long total = 0;
    for (const RECT& r : m_rects) total += area(r);
    // Disjoint areas add up to the bounds only when there is no gap, so a full rectangle still cut
    // in several pieces counts as simple. Two 10 by 10 squares touching at a corner give 200
    // against 400, which is complex.
    return total == area(bounds()) ? SIMPLEREGION : COMPLEXREGION;
}

void RectSet::unite(const RECT& r) {
    if (isEmpty(r)) return;
    // Only what no existing rectangle covers is added, which keeps the list disjoint; a rectangle
    // already covered leaves the set untouched.
    std::vector<RECT> pieces{r};
    for (const RECT& existing : m_rects) {
        std::vector<RECT> next;
        for (const RECT& p : pieces) appendDifference(p, existing, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
    coalesce();
}

void RectSet::unite(const RectSet& other) {
    for (const RECT& r : other.m_rects) unite(r);
}

void RectSet::subtract(const RECT& r) {
    if (isEmpty(r)) return;
    std::vector<RECT> next;
    for (const RECT& existing : m_rects) appendDifference(existing, r, next);
    m_rects.swap(next);
    coalesce();
}

void RectSet::subtract(const RectSet& other) {
    for (const RECT& r : other.m_rects) subtract(r);
}

void RectSet::intersect(const RECT& r) {
    std::vector<RECT> next;
    for (const RECT& existing : m_rects) {
        const RECT common = platform::intersect(existing, r);
        if (!isEmpty(common)) next.push_back(common);
    }
    m_rects.swap(next);
}

void RectSet::intersect(const RectSet& other) {
    // Both lists are disjoint, so the pairwise intersections are too.
    std::vector<RECT> next;
    for (const RECT& a : m_rects)
        for (const RECT& b : other.m_rects) {
            const RECT common = platform::intersect(a, b);
            if (!isEmpty(common)) next.push_back(common);
        }
    m_rects.swap(next);
    coalesce();
}

void RectSet::exclusiveOr(const RectSet& other) {
    // Must be taken before the subtraction below, while this set still holds the shared pixels.
    RectSet onlyOther = other;
    onlyOther.subtract(*this);
    subtract(other);
    unite(onlyOther);
}

void RectSet::offset(LONG dx, LONG dy) {
    for (RECT& r : m_rects) r = platform::offset(r, dx, dy);
}

bool RectSet::contains(POINT p) const {
    for (const RECT& r : m_rects)
        if (platform::contains(r, p)) return true;
    return false;
}

bool RectSet::intersects(const RECT& r) const {
    for (const RECT& existing : m_rects)
        if (platform::intersects(existing, r)) return true;
    return false;
}

bool RectSet::samePixels(const RectSet& other) const {
    RectSet a = *this;
    a.subtract(other);
    if (!a.empty()) return false;
    RectSet b = other;
    b.subtract(*this);
    return b.empty();
}

// Two rectangles merge only when they share a whole edge, so their union holds exactly their
// pixels. The search restarts after each merge, since the grown rectangle may now fit one passed
// over earlier; each merge shortens the list, so it ends.
void RectSet::coalesce() {
    bool merged = true;
    while (merged && m_rects.size() > 1) {
        merged = false;
        for (std::size_t i = 0; i < m_rects.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < m_rects.size(); ++j) {
                RECT& a = m_rects[i];
                const RECT& b = m_rects[j];
                const bool sameRows = a.top == b.top && a.bottom == b.bottom;
                const bool sameColumns = a.left == b.left && a.right == b.right;
                if ((sameRows && (a.right == b.left || b.right == a.left)) ||
                    (sameColumns && (a.bottom == b.top || b.bottom == a.top))) {
                    a = unionOf(a, b);
                    m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
}

}  // namespace platform
