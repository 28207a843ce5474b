/*
 * Draws into pixel surfaces under a clip: fills, block transfers with ternary raster operations,
 * masked and colour-keyed copies, and horizontal spans. The operations cut their target with each
 * clip rectangle in turn and work row by row on what remains. Block transfers hand whole rows to
 * one routine with quick loops for some operation codes and the general bitwise formula for the
 * rest; the masked copy applies that formula pixel by pixel, since its code can change at each
 * one. Clip rectangles must lie inside the destination, as its size is not consulted when writing.
 */
#include "platform/Raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::raster {

namespace {

// The % operator keeps the sign of v, so negative positions need the correction: wrap(-3, 8) gets
// -3 and returns 5. n must be positive.
LONG wrap(LONG v, LONG n) {
    const LONG m = v % n;
    return m < 0 ? m + n : m;
}

// One row of a raster operation; s and p may be null when the operation
// does not read them.
void ropRow(BYTE index, COLORREF* d, const COLORREF* s, const COLORREF* p, LONG n) {
    // The cases are shortcuts and must agree with rop3() for the same index, given pixels with no
    // bits outside COLOR_MASK. Operations that complement mask their result, because ~ also sets
    // the bits above the colour.
    switch (index) {
    case 0xCC:  // source copy
        std::memcpy(d, s, static_cast<std::size_t>(n) * sizeof(COLORREF));
        return;
    case 0xF0:  // pattern copy
        std::memcpy(d, p, static_cast<std::size_t>(n) * sizeof(COLORREF));
        return;
    case 0x00:
        std::fill(d, d + n, 0u);
        return;
    case 0xFF:
        std::fill(d, d + n, COLOR_MASK);
        return;
    case 0x55:
        for (LONG i = 0; i < n; ++i) d[i] = ~d[i] & COLOR_MASK;
        return;
    case 0x66:
        for (LONG i = 0; i < n; ++i) d[i] = (d[i] ^ s[i]) & COLOR_MASK;
        return;
    case 0x88:
        for (LONG i = 0; i < n; ++i) d[i] &= s[i];
        return;
    case 0xEE:
        for (LONG i = 0; i < n; ++i) d[i] = (d[i] | s[i]) & COLOR_MASK;
        return;
    case 0xA0:
        for (LONG i = 0; i < n; ++i) d[i] &= p[i];
        return;
    case 0x5A:
        for (LONG i = 0; i < n; ++i) d[i] = (d[i] ^ p[i]) & COLOR_MASK;
        return;
    case 0xB8:
        // Where a bit of s is set the two XORs cancel and d stays; where it is clear p remains.
        // The source thus selects between destination and pattern.
        for (LONG i = 0; i < n; ++i) d[i] = (((d[i] ^ p[i]) & s[i]) ^ p[i]) & COLOR_MASK;
        return;
    default:
        for (LONG i = 0; i < n; ++i) d[i] = rop3(index, p ? p[i] : 0, s ? s[i] : 0, d[i]);
        return;
    }
}

}  // namespace

// The index is a truth table: bit i holds the result for the inputs i = 4 * p + 2 * s + d, worked
// out for all bits of the pixel at once. 0xCC has bits 2, 3, 6 and 7 set, exactly those with s =
// 1, so the terms combine to s itself.
COLORREF rop3(BYTE index, COLORREF p, COLORREF s, COLORREF d) {
    COLORREF r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((index >> i) & 1)) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & COLOR_MASK;
}

// An input matters if changing it alone changes the result. Shifting by 2 lines up the table
// entries that differ only in s, and 0x33 keeps one of each pair. For 0xCC, 0x33 ^ 0xCC = 0xFF, so
// the source is used; for 0xF0, 0x3C ^ 0xF0 = 0xCC, which 0x33 masks to 0. The next two do the
// same for p with a shift of 4 and for d with a shift of 1.
bool ropUsesSource(BYTE index) { return (((index >> 2) ^ index) & 0x33) != 0; }
bool ropUsesPattern(BYTE index) { return (((index >> 4) ^ index) & 0x0F) != 0; }
bool ropUsesDestination(BYTE index) { return (((index >> 1) ^ index) & 0x55) != 0; }

COLORREF Pattern::at(LONG x, LONG y) const {
    if (!tile || tile->width == 0 || tile->height == 0) return solid;
    return tile->at(wrap(x - origin.x, tile->width), wrap(y - origin.y, tile->height));
}

// Gives the same pixels as at() for n positions, but wraps only once and then steps: in a tile 8
// wide, a start at column 6 reads 6, 7, 0, 1.
void Pattern::fillRow(COLORREF* out, LONG x, LONG y, LONG n) const {
    if (!tile || tile->width == 0 || tile->height == 0) {
        std::fill(out, out + n, solid);
        return;
    }
    const COLORREF* row = tile->row(wrap(y - origin.y, tile->height));
    LONG tx = wrap(x - origin.x, tile->width);
    for (LONG i = 0; i < n; ++i) {
        out[i] = row[tx];
        if (++tx == tile->width) tx = 0;
    }
}

void fill(Surface& dst, const RectSet& clip, const RECT& r, COLORREF colour) {
    colour &= COLOR_MASK;
    for (const RECT& c : clip.rects()) {
        const RECT a = intersect(c, r);
        for (LONG y = a.top; y < a.bottom; ++y) std::fill(dst.row(y) + a.left, dst.row(y) + a.right, colour);
    }
}

// Relies on clip rectangles that do not overlap, since a pixel covered twice would be inverted
// back.
void invert(Surface& dst, const RectSet& clip, const RECT& r) {
    for (const RECT& c : clip.rects()) {
        const RECT a = intersect(c, r);
        for (LONG y = a.top; y < a.bottom; ++y) ropRow(0x55, dst.row(y) + a.left, nullptr, nullptr, width(a));
    }
}

void patBlt(Surface& dst, const RectSet& clip, const RECT& r, const Pattern& pattern, BYTE rop) {
    if (rop == 0xF0 && !pattern.tile) {
        fill(dst, clip, r, pattern.solid);
        return;
    }
    const RECT limited = intersect(r, clip.bounds());
    if (isEmpty(limited)) return;
    // One buffer serves every row: no clipped piece is wider than the target cut to the clip's
    // bounds.
    std::vector<COLORREF> p(static_cast<std::size_t>(width(limited)));
    for (const RECT& c : clip.rects()) {
        const RECT a = intersect(c, r);
        for (LONG y = a.top; y < a.bottom; ++y) {
            pattern.fillRow(p.data(), a.left, y, width(a));
            ropRow(rop, dst.row(y) + a.left, nullptr, p.data(), width(a));
        }
    }
}

namespace {

// The part of the destination rectangle whose source pixels exist.
RECT sourceLimited(const RECT& dstRect, const Surface& src, POINT sourceTopLeft) {
    // Moves the source's bounds into destination coordinates. A source 100 wide, copied from x =
    // 90 to x = 10, moves by -80 and covers -80 to 20, so only columns 10 to 19 can be drawn.
    const LONG dx = dstRect.left - sourceTopLeft.x;
    const LONG dy = dstRect.top - sourceTopLeft.y;
    return intersect(dstRect, offset(src.bounds(), dx, dy));
}

}  // namespace

void bitBlt(Surface& dst, const RectSet& clip, const RECT& dstRect, const Surface* src, POINT sourceTopLeft,
            const Pattern& pattern, BYTE rop) {
    if (!src || !ropUsesSource(rop)) {
        patBlt(dst, clip, dstRect, pattern, rop);
        return;
    }
    const RECT limited = sourceLimited(dstRect, *src, sourceTopLeft);
    if (isEmpty(limited)) return;
    // From here on, adding dx and dy turns a destination position into a source position, the
    // reverse of the shift in sourceLimited().
    const LONG dx = sourceTopLeft.x - dstRect.left;
    const LONG dy = sourceTopLeft.y - dstRect.top;

    // Copying within one surface: take the source first, so overlaps read old pixels.
    Surface copy;
    const Surface* from = src;
    LONG fx = dx;
    LONG fy = dy;
    if (src == &dst) {
        const RECT srcRect = offset(limited, dx, dy);
        copy = Surface(width(srcRect), height(srcRect));
        for (LONG y = 0; y < copy.height; ++y)
            std::memcpy(copy.row(y), src->row(srcRect.top + y) + srcRect.left,
                        static_cast<std::size_t>(copy.width) * sizeof(COLORREF));
        from = &copy;
        // The copy begins at the corner of the limited rectangle, so destination column x is its
        // column x - limited.left.
        fx = -limited.left;
        fy = -limited.top;
    }
    const bool usesPattern = ropUsesPattern(rop);
    std::vector<COLORREF> p(usesPattern ? static_cast<std::size_t>(width(limited)) : 0);
    for (const RECT& c : clip.rects()) {
        const RECT a = intersect(c, limited);
        for (LONG y = a.top; y < a.bottom; ++y) {
            if (usesPattern) pattern.fillRow(p.data(), a.left, y, width(a));
            ropRow(rop, dst.row(y) + a.left, from->row(y + fy) + a.left + fx, usesPattern ? p.data() : nullptr,
                   width(a));
        }
    }
}

void maskBlt(Surface& dst, const RectSet& clip, const RECT& dstRect, const Surface* src, POINT sourceTopLeft,
             const Surface& mask, POINT maskTopLeft, const Pattern& pattern, BYTE fore, BYTE back) {
    // Pixels with no mask pixel, or with no source pixel when there is a source, keep their old
    // value.
    RECT limited = sourceLimited(dstRect, mask, maskTopLeft);
    if (src) limited = intersect(limited, sourceLimited(dstRect, *src, sourceTopLeft));
    if (isEmpty(limited)) return;
    const LONG sx = sourceTopLeft.x - dstRect.left;
    const LONG sy = sourceTopLeft.y - dstRect.top;
    const LONG mx = maskTopLeft.x - dstRect.left;
    const LONG my = maskTopLeft.y - dstRect.top;
    for (const RECT& c : clip.rects()) {
        const RECT a = intersect(c, limited);
        for (LONG y = a.top; y < a.bottom; ++y) {
            COLORREF* d = dst.row(y);
            const COLORREF* m = mask.row(y + my);
            const COLORREF* s = src ? src->row(y + sy) : nullptr;
            for (LONG x = a.left; x < a.right; ++x) {
                // Any mask colour but black selects fore; black selects back.
                const BYTE op = (m[x + mx] & COLOR_MASK) ? fore : back;
                d[x] = rop3(op, pattern.at(x, y), s ? s[x + sx] : 0, d[x]);
            }
        }
    }
}

void transparentBlt(Surface& dst, const RectSet& clip, const RECT& dstRect, const Surface& src, const RECT& srcRect,
                    COLORREF key) {
    const LONG dw = width(dstRect);
    const LONG dh = height(dstRect);
    const LONG sw = width(srcRect);
    const LONG sh = height(srcRect);
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    key &= COLOR_MASK;
    for (const RECT& c : clip.rects()) {
        const RECT a = intersect(c, dstRect);
        for (LONG y = a.top; y < a.bottom; ++y) {
            // Scales by rounding down to a source row: stretching 4 rows to 8, row 5 reads 5 * 4 /
            // 8 = 2. The product is formed as long long so that large sizes do not overflow LONG.
            const LONG syy = srcRect.top + static_cast<LONG>(static_cast<long long>(y - dstRect.top) * sh / dh);
            // srcRect may reach beyond the source; rows and columns that fall outside leave the
            // destination as it was.
            if (syy < 0 || syy >= src.height) continue;
            COLORREF* d = dst.row(y);
            const COLORREF* s = src.row(syy);
            for (LONG x = a.left; x < a.right; ++x) {
                const LONG sxx = srcRect.left + static_cast<LONG>(static_cast<long long>(x - dstRect.left) * sw / dw);
                if (sxx < 0 || sxx >= src.width) continue;
                if ((s[sxx] & COLOR_MASK) != key) d[x] = s[sxx] & COLOR_MASK;
            }
        }
    }
}

// Draws from x0 up to but not including x1, so equal ends draw nothing. Rows outside m_bounds are
// turned away before the clip list is walked.
void Plotter::span(LONG y, LONG x0, LONG x1, COLORREF c) {
    if (y < m_bounds.top || y >= m_bounds.bottom) return;
    for (const RECT& r : m_clip.rects()) {
        if (y < r.top || y >= r.bottom) continue;
        const LONG a = std::max(x0, r.left);
        const LONG b = std::min(x1, r.right);
        if (a < b) std::fill(m_dst.row(y) + a, m_dst.row(y) + b, c & COLOR_MASK);
    }
}

}  // namespace platform::raster
