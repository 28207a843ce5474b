#pragma once
#include "core/Timer.h"

// What the screens ask of the Brain.
class UiManagerOutInterface : public virtual TimerInterface {
public:
    // Drops the running measurement and stops the analog module's stream.
    virtual void stopMeasurement() = 0;
};
