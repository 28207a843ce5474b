#pragma once
// Where a pop-up goes: an anchor point in screen coordinates and the edges
// of the pop-up that meet it. Views aligned "Menu" are placed by the last
// location the UI services were given (for example next to the soft key or
// menu entry that opened them), then pushed back inside the space they have.

#include "platform/GdiTypes.h"

namespace Ui {

// Anchor bits of MenuLocation::flags. Left is tried before right, top
// before bottom.
constexpr unsigned MENU_LEFT_AT_X = 1;
constexpr unsigned MENU_TOP_AT_Y = 2;
constexpr unsigned MENU_RIGHT_AT_X = 4;
constexpr unsigned MENU_BOTTOM_AT_Y = 8;

struct MenuLocation {
    platform::LONG x = 0;
    platform::LONG y = 0;
    unsigned flags = MENU_LEFT_AT_X | MENU_TOP_AT_Y;

    friend bool operator==(const MenuLocation&, const MenuLocation&) = default;
};

}  // namespace Ui
