/*
 * Checks a region kept as a list of rectangles that must not overlap, through union, subtraction,
 * intersection and exclusive or. The tests compare areas, bounds and membership rather than the
 * list itself, since the same pixels can be cut into rectangles in more than one way. Right and
 * bottom edges are exclusive.
 */
#include "platform/RectSet.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
// Equals the number of pixels only while the rectangles are disjoint; an overlap would count
// twice.
long long area(const RectSet& s) {
    long long a = 0;
    for (const RECT& r : s.rects()) a += static_cast<long long>(width(r)) * height(r);
    return a;
}
bool disjoint(const RectSet& s) {
    for (std::size_t i = 0; i < s.rects().size(); ++i)
        for (std::size_t j = i + 1; j < s.rects().size(); ++j)
            if (intersects(s.rects()[i], s.rects()[j])) return false;
    return true;
}
}  // namespace

TEST(RectSet, UnionSubtractAndIntersectKeepDisjointPixels) {
    RectSet s(RECT{0, 0, 10, 10});
    s.unite(RECT{5, 5, 15, 15});
    EXPECT_TRUE(disjoint(s));
    EXPECT_EQ(area(s), 100 + 100 - 25);
    EXPECT_EQ(s.kind(), COMPLEXREGION);
    EXPECT_EQ(s.bounds(), (RECT{0, 0, 15, 15}));

    s.subtract(RECT{2, 2, 8, 8});  // a hole
    EXPECT_TRUE(disjoint(s));
    EXPECT_EQ(area(s), 175 - 36);
    EXPECT_FALSE(s.contains(POINT{4, 4}));
    EXPECT_TRUE(s.contains(POINT{1, 4}));
    EXPECT_TRUE(s.contains(POINT{14, 14}));

    s.intersect(RECT{0, 0, 10, 3});
    EXPECT_EQ(area(s), 10 * 2 + 4);  // row 2 has the hole from 2 to 8
    EXPECT_TRUE(s.intersects(RECT{9, 2, 20, 3}));
    // Lies wholly in the hole but inside the bounds, so comparing with the bounds alone would give
    // the wrong answer.
    EXPECT_FALSE(s.intersects(RECT{3, 2, 7, 3}));
}

TEST(RectSet, PiecesThatFormOneRectangleJoinAgain) {
    RectSet s(RECT{0, 0, 10, 10});
    s.subtract(RECT{3, 3, 6, 6});
    s.unite(RECT{3, 3, 6, 6});
    EXPECT_EQ(s.kind(), SIMPLEREGION);
    EXPECT_TRUE(s.samePixels(RectSet(RECT{0, 0, 10, 10})));
    EXPECT_LE(s.rects().size(), 2u);
}

TEST(RectSet, EmptyRectanglesAddNothing) {
    RectSet s;
    s.unite(RECT{5, 5, 5, 9});
    // The right edge 1 is left of 5: an inverted rectangle counts as empty too.
    s.unite(RECT{5, 9, 1, 10});
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.kind(), NULLREGION);
    EXPECT_EQ(s.bounds(), RECT{});
}

TEST(RectSet, ExclusiveOr) {
    RectSet a(RECT{0, 0, 4, 1});
    a.exclusiveOr(RectSet(RECT{2, 0, 6, 1}));
    // The shared columns 2 and 3 cancel out.
    EXPECT_TRUE(a.samePixels([] {
        RectSet e(RECT{0, 0, 2, 1});
        e.unite(RECT{4, 0, 6, 1});
        return e;
    }()));
}
