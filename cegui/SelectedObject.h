#pragma once
// A selection into a device context for the life of a scope: restores the
// object it replaced and deletes the object it owns (one selected without
// "keep"). Nested scopes restore in reverse order.

#include <utility>

#include "platform/Gdi.h"
#include "platform/GdiTypes.h"

namespace cegui {

class SelectedObject {
public:
    // Nothing selected, nothing owned.
    explicit SelectedObject(platform::HDC dc) : m_dc(dc) {}
    SelectedObject(platform::HDC dc, platform::HGDIOBJ object, bool keep) : m_dc(dc) { select(object, keep); }
    // Selects a holder's handle (a cegui::Font, for example); owns nothing.
    template <typename Holder, typename = decltype(std::declval<const Holder&>().handle())>
    SelectedObject(platform::HDC dc, const Holder& holder) : m_dc(dc) {
        select(holder);
    }
    ~SelectedObject() { restore(); }
    SelectedObject(SelectedObject&& other) noexcept;
    SelectedObject& operator=(SelectedObject&&) = delete;
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

    void restore();
    void select(platform::HGDIOBJ object, bool keep);
    template <typename Holder, typename = decltype(std::declval<const Holder&>().handle())>
    void select(const Holder& holder) {
        select(holder.handle(), true);
    }

    platform::HDC dc() const { return m_dc; }

private:
    platform::HDC m_dc;
    platform::HGDIOBJ m_previous = nullptr;
    platform::HGDIOBJ m_owned = nullptr;
};

}  // namespace cegui
