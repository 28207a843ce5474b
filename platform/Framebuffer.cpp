#include "platform/Framebuffer.h"

#include <algorithm>

namespace platform {

Framebuffer& Framebuffer::instance() {
    // Never destroyed: threads that are still drawing when the process ends
    // (an exception banner) must not find it gone.
    static Framebuffer* screen = new Framebuffer;
    return *screen;
}

std::vector<COLORREF> Framebuffer::snapshot() {
    std::lock_guard lock(m_mutex);
    return m_surface.pixels;
}

void Framebuffer::fill(COLORREF colour) {
    {
        std::lock_guard lock(m_mutex);
        std::fill(m_surface.pixels.begin(), m_surface.pixels.end(), colour & COLOR_MASK);
    }
    touched();
}

}  // namespace platform
