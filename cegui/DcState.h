#pragma once
// Text colour, background colour, background mode, text alignment and brush
// origin set for the life of a scope and put back at its end.

#include "platform/Gdi.h"
#include "platform/GdiTypes.h"

namespace cegui {

template <typename T, T (*Set)(platform::HDC, T)>
class ScopedDcValue {
public:
    ScopedDcValue(platform::HDC dc, T value) : m_dc(dc), m_previous(Set(dc, value)) {}
    ~ScopedDcValue() { Set(m_dc, m_previous); }
    ScopedDcValue(const ScopedDcValue&) = delete;
    ScopedDcValue& operator=(const ScopedDcValue&) = delete;
    T previous() const { return m_previous; }

private:
    platform::HDC m_dc;
    T m_previous;
};

using TextColor = ScopedDcValue<platform::COLORREF, &platform::SetTextColor>;
using BkColor = ScopedDcValue<platform::COLORREF, &platform::SetBkColor>;
using BkMode = ScopedDcValue<int, &platform::SetBkMode>;
using TextAlign = ScopedDcValue<platform::UINT, &platform::SetTextAlign>;

class BrushOrigin {
public:
    BrushOrigin(platform::HDC dc, platform::POINT origin);
    ~BrushOrigin();
    BrushOrigin(const BrushOrigin&) = delete;
    BrushOrigin& operator=(const BrushOrigin&) = delete;

private:
    platform::HDC m_dc;
    platform::POINT m_previous;
};

}  // namespace cegui
