#pragma once
#include "core/ModuleStub.h"
#include "sensor/FromAmModule.h"
#include "sensor/ToAmModule.h"

// The "AM" thread in front of the analog-module driver.
class AmModule : public ModuleStub<ToAmModule::Message, FromAmModule::Message> {
public:
    AmModule() : ModuleStub(L"AM") {}
};
