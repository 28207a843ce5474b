#pragma once
// The service screens whose content is all in their views: the list of
// test screens and the display test. Both send their view without values.

#include "screens/UiManager.h"

class UiManagerInternalScreenState : public UiManager::State {
public:
    explicit UiManagerInternalScreenState(UiManager& manager);
    void show() override;
};

class UiManagerLcdScreenState : public UiManager::State {
public:
    explicit UiManagerLcdScreenState(UiManager& manager);
    void show() override;
};
