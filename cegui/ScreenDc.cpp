/*
 * Borrows the screen's context on construction and gives it back on destruction.
 */
#include "cegui/ScreenDc.h"

#include "cegui/Failure.h"
#include "core/Failure.h"
#include "platform/Windowing.h"

namespace cegui {

ScreenDc::ScreenDc() : m_dc(CEGUI_VERIFY(platform::GetDC(nullptr), "GetDC(NULL)")) {}

ScreenDc::~ScreenDc() { platform::ReleaseDC(nullptr, m_dc); }

}  // namespace cegui
