#pragma once
#include "core/ModuleStub.h"
#include "pclink/FromPcCommsModule.h"
#include "pclink/ToPcCommsModule.h"

// The "PC" thread: the RS232 port and the USB function.
class PcCommsModule : public ModuleStub<ToPcCommsModule::Message, FromPcCommsModule::Message> {
public:
    PcCommsModule() : ModuleStub(L"PC") {}
};
