/*
 * Maps screens to names and back over one table, expanded from the same ScreenList.h as the
 * constants in Screen.h, so each constant indexes its own name.
 */
#include "ui/Screen.h"

#include <array>

#include "core/Failure.h"
#include "platform/Debug.h"

namespace Ui {

namespace {

const std::array<std::wstring, screenCount>& screenNames() {
    // Built on the first call, so it is ready even during static initialisation.
    static const std::array<std::wstring, screenCount> names{
#define LPM_SCREEN(constant, name) L"" #name,
#include "ui/ScreenList.h"
#undef LPM_SCREEN
    };
    return names;
}

}  // namespace

const std::wstring& screenName(Screen screen) {
    // Screens come from the screen states, never from outside.
    CHECK_CONDITION(screen < screenCount);
    return screenNames()[screen];
}

Screen screenFromName(const std::wstring& name) {
    const auto& names = screenNames();
    for (Screen s = 0; s < screenCount; ++s)
        if (names[s] == name) return s;
    platform::debugPrint(L"Unknown screen: %s\r\n", name);
    return 0;
}

}  // namespace Ui
