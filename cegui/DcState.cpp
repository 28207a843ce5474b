/*
 * Sets a device context's brush origin and puts the previous one back on destruction.
 */
#include "cegui/DcState.h"

#include "cegui/Drawing.h"

namespace cegui {

BrushOrigin::BrushOrigin(platform::HDC dc, platform::POINT origin) : m_dc(dc), m_previous(setBrushOrigin(dc, origin)) {}

BrushOrigin::~BrushOrigin() { setBrushOrigin(m_dc, m_previous); }

}  // namespace cegui
