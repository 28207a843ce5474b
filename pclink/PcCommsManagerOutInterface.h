#pragma once
#include "core/Timer.h"

// What the PC link asks of the Brain.
class PcCommsManagerOutInterface : public virtual TimerInterface {
public:
    virtual void RestartApplication() = 0;
    virtual void restartAnalogModule() = 0;
    virtual void setPcControlMode(bool on) = 0;
    virtual void setPcStreaming(bool on) = 0;
    virtual void freezeKeypad(bool on) = 0;
};
