#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/PowerManager.h"
#include "core/Timer.h"
#include "core/PcRequestOrigin.h"

// What the PC link asks of the Brain.
class PcCommsManagerOutInterface : public virtual TimerInterface {
public:
    // An analog-module command of the PC's; the answer goes back to the origin.
    virtual void sendToAnalogModule(const std::string& text, const PcRequestOrigin& origin) = 0;
    virtual void setPcControlMode(bool on) = 0;
    virtual void freezeKeypad(bool on) = 0;
    virtual void setPcStreaming(bool on) = 0;
    // The PC's continuous send; in the exposure modes it runs an exposure.
    virtual void setContinuousSend(bool on) = 0;
    virtual void restartAnalogModule() = 0;
    virtual void RestartApplication() = 0;
    // The analog module's power.
    virtual void guardedAction(bool on) = 0;

    // The battery: the raw battery value, the status, and the charger.
    virtual std::uint32_t batteryPercent() = 0;
    virtual PowerStatus powerStatus() = 0;
    virtual bool isBatteryStatusZero() = 0;
    virtual void disableCharger(bool on) = 0;

    // "SENSOR CHANGED", "FILTER CHANGED" or empty; the event notices stop.
    virtual std::string takeEventText() = 0;
    // Request 0 asks for the measuring mode, 1 opens the set-up screen, any
    // other selects the mode (the module's answer goes to the origin, and
    // there is no result).
    virtual std::optional<std::int32_t> reportMeasuringMode(std::int32_t request, std::int32_t mode,
                                                            const PcRequestOrigin& origin) = 0;

    // Zeroing for the PC: false while a zeroing runs; the others give the
    // zeroing state (0 none, 1 started, 2 abort requested, 3 saved,
    // 4 completed, 5 failed).
    virtual bool zeroStarted() = 0;
    virtual std::uint32_t zeroAborted() = 0;
    virtual std::uint32_t zeroSaved() = 0;
    virtual std::uint32_t zeroFinished() = 0;

    virtual bool logFolder(std::wstring& folder) = 0;
    virtual void usbConnectionChanged(bool connected) = 0;
    virtual std::uint32_t headType() = 0;
    virtual std::uint32_t measuringModeForPc() = 0;
};
