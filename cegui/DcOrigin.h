#pragma once
// The viewport origin for the life of a scope: moved to a point (absolute)
// or by an offset, and put back at the end (or by restore()).

#include "platform/GdiTypes.h"

namespace cegui {

class DcOrigin {
public:
    DcOrigin(platform::HDC dc, platform::LONG x, platform::LONG y, bool absolute);
    ~DcOrigin() { restore(); }
    DcOrigin(const DcOrigin&) = delete;
    DcOrigin& operator=(const DcOrigin&) = delete;

    void moveTo(platform::LONG x, platform::LONG y, bool absolute);
    void restore();
    platform::POINT previous() const { return m_previous; }

private:
    platform::HDC m_dc;
    platform::POINT m_previous;
    bool m_restored = false;
};

}  // namespace cegui
