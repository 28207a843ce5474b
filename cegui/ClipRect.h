#pragma once
// Clipping for the life of a scope: intersects the context's clip region
// with a rectangle, or cuts the rectangle out of it; afterwards the region
// the context had (or none) is back.

#include "platform/GdiTypes.h"

namespace cegui {

class ClipRect {
public:
    ClipRect(platform::HDC dc, const platform::RECT& rect, bool exclude = false);
    ~ClipRect();
    ClipRect(const ClipRect&) = delete;
    ClipRect& operator=(const ClipRect&) = delete;

private:
    platform::HDC m_dc;
    platform::HRGN m_saved;  // null: the context had no clip region
};

}  // namespace cegui
