#pragma once
// A rectangle of pixels, each a COLORREF (0x00BBGGRR): the screen, every
// bitmap and every pattern. Raster operations work bitwise on these values.

#include <cstddef>
#include <vector>

#include "platform/GdiTypes.h"

namespace platform {

struct Surface {
    Surface() = default;
    Surface(LONG w, LONG h, COLORREF fill = 0)
        : width(w > 0 ? w : 0), height(h > 0 ? h : 0),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

    COLORREF* row(LONG y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); }
    const COLORREF* row(LONG y) const {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    COLORREF& at(LONG x, LONG y) { return row(y)[x]; }
    COLORREF at(LONG x, LONG y) const { return row(y)[x]; }
    RECT bounds() const { return RECT{0, 0, width, height}; }

    LONG width = 0;
    LONG height = 0;
    std::vector<COLORREF> pixels;
};

// Pixels of one-bit images are black (0) or white (0x00FFFFFF), so that
// raster operations treat them as plain bits.
constexpr COLORREF MONO_BLACK = 0x00000000;
constexpr COLORREF MONO_WHITE = 0x00FFFFFF;
constexpr COLORREF COLOR_MASK = 0x00FFFFFF;

}  // namespace platform
