#pragma once
// What the display says while a PC controls the instrument. The texts are
// English in every language; the keypad stays locked meanwhile (the
// Brain's freeze), so the view offers nothing to press.

#include "screens/UiManager.h"

class UiManagerPcControlState : public UiManager::State {
public:
    explicit UiManagerPcControlState(UiManager& manager);
    void show() override;
};
