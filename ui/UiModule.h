#pragma once
#include "core/ModuleStub.h"
#include "ui/FromUiModule.h"
#include "ui/ToUiModule.h"

// The "UI" thread: window, keys and the script engine.
class UiModule : public ModuleStub<ToUiModule::Message, FromUiModule::Message> {
public:
    UiModule() : ModuleStub(L"UI") {}
};
