/*
 * Narrows a device context's clipping on construction and restores it on destruction, so nested
 * scopes must end in reverse order.
 */
#include "cegui/ClipRect.h"

#include "platform/Gdi.h"

namespace cegui {

ClipRect::ClipRect(platform::HDC dc, const platform::RECT& rect, bool exclude) : m_dc(dc) {
    m_saved = platform::CreateRectRgn(0, 0, 0, 0);
    // Any result but 1 means no region to keep; selecting null later removes the clipping.
    if (platform::GetClipRgn(dc, m_saved) != 1) {
        platform::DeleteObject(m_saved);
        m_saved = nullptr;
    }
    if (exclude)
        platform::ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    else
        platform::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
}

ClipRect::~ClipRect() {
    platform::SelectClipRgn(m_dc, m_saved);
    if (m_saved) platform::DeleteObject(m_saved);
}

}  // namespace cegui
