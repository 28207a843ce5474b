#pragma once
// Which state shows a screen: the table behind the screen requests of
// gui.json, the screen codes and the choice of the reading screen.

#include <memory>
#include <optional>

#include "screens/UiManager.h"
#include "ui/Screen.h"

// A new state for the screen; empty for a screen that cannot be requested
// ("Default" among them: the caller shows the reading screen).
std::unique_ptr<UiManager::State> newScreenState(UiManager& manager, Ui::Screen screen);

class MeasuringModeSetting;
// The logging variant of the reading screen for the measuring mode and the
// stored screen choice; empty for a mode whose screens do not log.
std::optional<Ui::Screen> loggingScreen(const MeasuringModeSetting* mode);
// A new state for one of the logging screens.
std::unique_ptr<UiManager::State> newLoggingState(UiManager& manager, Ui::Screen logScreen);
