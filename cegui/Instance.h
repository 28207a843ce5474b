#pragma once
// The module instance whose windows and resources the UI uses: set once at
// start (before the UI thread runs), read from then on.

#include "platform/GdiTypes.h"

namespace cegui {

void setInstance(platform::HINSTANCE instance);
platform::HINSTANCE instance();

}  // namespace cegui
