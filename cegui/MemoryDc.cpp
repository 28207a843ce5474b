/*
 * Pairs an off-screen context with the selection living in it. The context is created before the
 * selection that refers to it.
 */
#include "cegui/MemoryDc.h"

#include "platform/Gdi.h"

namespace cegui {

MemoryDc::MemoryDc(platform::HDC reference, platform::HGDIOBJ object, bool keep)
    : m_dc(platform::CreateCompatibleDC(reference)), m_object(object), m_selection(m_dc, object, keep) {}

MemoryDc::MemoryDc(platform::HDC reference, int width, int height)
    : m_dc(platform::CreateCompatibleDC(reference)), m_selection(m_dc) {
    createBitmap(reference, width, height);
}

MemoryDc::MemoryDc(platform::HDC reference) : m_dc(platform::CreateCompatibleDC(reference)), m_selection(m_dc) {}

MemoryDc::~MemoryDc() {
    // The object has to be deselected while the context still exists; the selection's own
    // destructor then finds nothing left to do.
    m_selection.restore();
    platform::DeleteDC(m_dc);
}

void MemoryDc::createBitmap(platform::HDC reference, int width, int height) {
    // Off-screen rows stay an even number of pixels wide.
    const int even = width % 2 == 1 ? width + 1 : width;
    // Made compatible with the reference, since a fresh memory context holds a monochrome bitmap
    // and would yield another. A width of 5 becomes 6.
    platform::HBITMAP bitmap = platform::CreateCompatibleBitmap(reference, even, height);
    m_selection.select(bitmap, false);
    m_object = bitmap;
}

}  // namespace cegui
