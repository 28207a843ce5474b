#pragma once
// The screen's device context for the life of a scope (GetDC of no window,
// released at the end).

#include "platform/GdiTypes.h"

namespace cegui {

class ScreenDc {
public:
    ScreenDc();
    ~ScreenDc();
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;

    platform::HDC get() const { return m_dc; }
    operator platform::HDC() const { return m_dc; }

private:
    platform::HDC m_dc;
};

}  // namespace cegui
