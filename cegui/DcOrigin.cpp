/*
 * Moves a device context's viewport origin and puts back the one found at construction.
 */
#include "cegui/DcOrigin.h"

#include "cegui/Drawing.h"

namespace cegui {

DcOrigin::DcOrigin(platform::HDC dc, platform::LONG x, platform::LONG y, bool absolute)
    : m_dc(dc), m_previous(viewportOrigin(dc)) {
    moveTo(x, y, absolute);
}

void DcOrigin::moveTo(platform::LONG x, platform::LONG y, bool absolute) {
    platform::POINT to{x, y};
    if (!absolute) {
        const platform::POINT now = viewportOrigin(m_dc);
        // An offset adds up: (5, 5) from (10, 20) gives (15, 25).
        to = platform::POINT{now.x + x, now.y + y};
    }
    setViewportOrigin(m_dc, to);
    // A move after restore() makes the destructor restore again.
    m_restored = false;
}

void DcOrigin::restore() {
    if (m_restored) return;
    setViewportOrigin(m_dc, m_previous);
    m_restored = true;
}

}  // namespace cegui
