#pragma once
#include "core/Timer.h"

// What the battery supervision asks of the Brain.
class PowerManagerOutInterface : public virtual TimerInterface {
public:
    virtual void powerStatusChanged() = 0;
};
