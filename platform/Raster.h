#pragma once
// Pixel work of the drawing layer, in surface coordinates and limited to a
// clip set (already cut to the surface). Device contexts translate and clip
// their requests and call these.

#include "platform/GdiTypes.h"
#include "platform/RectSet.h"
#include "platform/Surface.h"

namespace platform::raster {

// What a brush paints: one colour, or a bitmap tiled from an origin.
struct Pattern {
    COLORREF solid = 0;
    const Surface* tile = nullptr;
    POINT origin;

    COLORREF at(LONG x, LONG y) const;
    void fillRow(COLORREF* out, LONG x, LONG y, LONG n) const;
};

// Ternary raster operation on 24-bit values; index is the truth-table byte.
COLORREF rop3(BYTE index, COLORREF p, COLORREF s, COLORREF d);
bool ropUsesSource(BYTE index);
bool ropUsesPattern(BYTE index);
bool ropUsesDestination(BYTE index);

void fill(Surface& dst, const RectSet& clip, const RECT& r, COLORREF colour);
void invert(Surface& dst, const RectSet& clip, const RECT& r);
void patBlt(Surface& dst, const RectSet& clip, const RECT& r, const Pattern& pattern, BYTE rop);
// The source pixel of destination (x, y) is source (x - dst.left + sourceTopLeft.x, ...);
// destination pixels whose source lies outside the source surface stay as they are.
void bitBlt(Surface& dst, const RectSet& clip, const RECT& dstRect, const Surface* src, POINT sourceTopLeft,
            const Pattern& pattern, BYTE rop);
// As bitBlt, with the fore operation where the mask pixel is white and the
// back operation where it is black.
void maskBlt(Surface& dst, const RectSet& clip, const RECT& dstRect, const Surface* src, POINT sourceTopLeft,
             const Surface& mask, POINT maskTopLeft, const Pattern& pattern, BYTE fore, BYTE back);
// Copies the source rectangle, scaled to the destination, leaving out pixels of the key colour.
void transparentBlt(Surface& dst, const RectSet& clip, const RECT& dstRect, const Surface& src, const RECT& srcRect,
                    COLORREF key);

// Single pixels and spans for pens, curves and glyphs, checked against the clip.
class Plotter {
public:
    Plotter(Surface& dst, const RectSet& clip) : m_dst(dst), m_clip(clip), m_bounds(clip.bounds()) {}
    void plot(LONG x, LONG y, COLORREF c) {
        if (contains(m_bounds, POINT{x, y}) && (m_single || m_clip.contains(POINT{x, y}))) m_dst.at(x, y) = c;
    }
    void span(LONG y, LONG x0, LONG x1, COLORREF c);  // [x0, x1)
    void box(const RECT& r, COLORREF c) { fill(m_dst, m_clip, r, c); }
    const RECT& bounds() const { return m_bounds; }

private:
    Surface& m_dst;
    const RectSet& m_clip;
    RECT m_bounds;
    bool m_single = m_clip.rects().size() == 1;
};

}  // namespace platform::raster
