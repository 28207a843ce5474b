#pragma once
// Screens: an index into the table of screen names. The name of a screen is
// the name of its view in gui.json's "Views", and the name gui.json uses to
// request the screen.

#include <cstdint>
#include <string>

namespace Ui {

// Index into the table of screen names.
using Screen = std::uint32_t;

// A constant for each screen: Ui::Screens::logBarChart, Ui::Screens::vtSetup.
namespace Screens {
enum : Screen {
#define LPM_SCREEN(constant, name) constant,
#include "ui/ScreenList.h"
#undef LPM_SCREEN
    count
};
}  // namespace Screens

constexpr std::uint32_t screenCount = Screens::count;
static_assert(screenCount == 53);

// The name of a screen of the table (index 0 to screenCount - 1).
const std::wstring& screenName(Screen screen);
// The screen of that name (exact comparison); an unknown name prints
// "Unknown screen: NAME" and gives screen 0, "Default".
Screen screenFromName(const std::wstring& name);

}  // namespace Ui
