#pragma once
// Window classes: one per window procedure and class style, registered on
// first use.

#include <string>

#include "platform/GdiTypes.h"

namespace cegui {

// The class name for the procedure and style ("cegui:<address>:<style>"),
// registered with the module instance. Registering it again is no fault.
std::wstring registerWindowClass(platform::WNDPROC procedure, platform::UINT style);

}  // namespace cegui
