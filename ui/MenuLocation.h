#pragma once
// Where a view or element aligned "Menu" goes: one corner (or edge) of it is
// pinned to a point, for example a pop-up menu beside the soft key or the
// entry that opened it. The flags say which edges meet the point.

#include "platform/GdiTypes.h"

namespace Ui {

struct MenuLocation {
    enum Flags : unsigned {
        LeftAtX = 1,    // the left edge goes to x
        TopAtY = 2,     // the top edge goes to y
        RightAtX = 4,   // the right edge goes to x
        BottomAtY = 8,  // the bottom edge goes to y
    };

    platform::LONG x = 0;
    platform::LONG y = 0;
    unsigned flags = LeftAtX | TopAtY;

    friend bool operator==(const MenuLocation&, const MenuLocation&) = default;
};

}  // namespace Ui
