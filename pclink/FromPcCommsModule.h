#pragma once
// Commands and link events from the "PC" thread to the Brain thread.

#include "core/PcRequestOrigin.h"

namespace FromPcCommsModule {

class Handler;

class Message {
public:
    virtual ~Message() = default;
    virtual void accept(Handler& handler) const = 0;
    PcRequestOrigin origin;
};

class Handler {
public:
    virtual ~Handler() = default;
};

}  // namespace FromPcCommsModule
