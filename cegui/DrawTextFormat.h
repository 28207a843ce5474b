#pragma once
// The DrawText format of a text (the script value type "TextFormat"): the
// alignment flags a layout gives, to which elements add their own.

#include "platform/GdiTypes.h"

namespace cegui {

struct DrawTextFormat {
    platform::UINT flags = platform::DT_LEFT;
    friend bool operator==(const DrawTextFormat&, const DrawTextFormat&) = default;
};

}  // namespace cegui
