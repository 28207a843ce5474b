#pragma once
// Display geometry shared by the UI elements, in pixels. The soft keys sit
// along the bottom edge; the bottom bar begins one line above them.

#include <array>

#include "platform/GdiTypes.h"

namespace LayoutConstants {

constexpr platform::LONG screenWidth = 320;
constexpr platform::LONG screenHeight = 240;
constexpr platform::RECT screenRect{0, 0, screenWidth, screenHeight};

constexpr platform::SIZE statusIconSize{14, 20};
constexpr platform::RECT statusIconRect{screenWidth - statusIconSize.cx, 0, screenWidth, statusIconSize.cy};

constexpr platform::SIZE softKeySize{80, 20};
constexpr platform::LONG softKeyTop = screenHeight - softKeySize.cy;
constexpr std::array<platform::RECT, 4> softKeyRects{{
    {0 * softKeySize.cx, softKeyTop, 1 * softKeySize.cx, screenHeight},
    {1 * softKeySize.cx, softKeyTop, 2 * softKeySize.cx, screenHeight},
    {2 * softKeySize.cx, softKeyTop, 3 * softKeySize.cx, screenHeight},
    {3 * softKeySize.cx, softKeyTop, 4 * softKeySize.cx, screenHeight},
}};

constexpr platform::RECT bottomBarRect{0, softKeyTop - 1, screenWidth, screenHeight};

}  // namespace LayoutConstants
