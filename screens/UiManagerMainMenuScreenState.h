#pragma once
// The main menu: its entries are the view's; the state only keeps the
// selected entry, which the view writes back with every move, and opens
// the menu at the entry chosen last (for as long as the program runs).

#include "screens/UiManager.h"

class UiManagerMainMenuScreenState : public UiManager::State {
public:
    explicit UiManagerMainMenuScreenState(UiManager& manager);
    void show() override;
    void exit() override;

private:
    double m_selectedIndex;
};
