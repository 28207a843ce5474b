#pragma once
// The simulated board: the EEPROM in "eeprom.bin" of the data folder (it
// follows the folder when it changes), the simulated battery and charger
// (sim/Battery.h) on the board's tick, and analog channels that report the
// battery, the charger and the module supply. A shut-down or reset request
// is recorded, printed, and ends this process (the same clean end as a
// SIGTERM); it never touches the host.

#include <functional>
#include <mutex>

#include "platform/BoardBase.h"
#include "sim/Battery.h"

namespace sim {

class SimBoard : public platform::BoardBase {
public:
    // endProcess: what a shut-down or reset does after it was recorded
    // (default: ask the process to end).
    explicit SimBoard(const BatteryOptions& battery = {}, std::function<void()> endProcess = {});

    platform::BatteryInfo batteryInfo() override;
    bool analogValue(std::uint32_t channel, std::int32_t& first, std::int32_t& second) override;

    // The user's charger plug.
    void setChargerConnected(bool connected);
    bool chargerConnected() const;
    double charge() const;

protected:
    void onShutDown() override;
    void onReset() override;
    void onChargerSwitched(bool on) override;

private:
    mutable std::mutex m_batteryMutex;
    mutable Battery m_battery;
    std::function<void()> m_endProcess;
};

}  // namespace sim
