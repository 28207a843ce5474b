/*
 * Swaps objects in a context and undoes the swap later.
 */
#include "cegui/SelectedObject.h"

#include "platform/Gdi.h"

namespace cegui {

SelectedObject::SelectedObject(SelectedObject&& other) noexcept
    : m_dc(other.m_dc), m_previous(other.m_previous), m_owned(other.m_owned) {
    other.m_previous = nullptr;
    other.m_owned = nullptr;
}

// Deselects before deleting, and clears both handles so that a second call does nothing.
void SelectedObject::restore() {
    if (m_previous) {
        platform::SelectObject(m_dc, m_previous);
        m_previous = nullptr;
    }
    if (m_owned) {
        platform::DeleteObject(m_owned);
        m_owned = nullptr;
    }
}

void SelectedObject::select(platform::HGDIOBJ object, bool keep) {
    // Restoring first keeps m_previous the context's original object, however often select is
    // called.
    restore();
    m_previous = platform::SelectObject(m_dc, object);
    m_owned = keep ? nullptr : object;
}

}  // namespace cegui
