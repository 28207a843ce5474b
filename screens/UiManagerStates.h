#pragma once
// Which state shows a screen: the table behind the screen requests of
// gui.json, the screen codes and the choice of the reading screen.

#include <memory>

#include "screens/UiManager.h"
#include "ui/Screen.h"

// A new state for the screen; empty for a screen that cannot be requested
// ("Default" among them: the caller shows the reading screen).
std::unique_ptr<UiManager::State> newScreenState(UiManager& manager, Ui::Screen screen);
