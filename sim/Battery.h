#pragma once
// The simulated battery and charger. The charge runs from 0 to 1; it rises
// while the charger is plugged in and switched on, falls while the charger is
// unplugged, and rests while a plugged-in charger is switched off (the
// instrument then runs from the charger). Both ways it moves at the same
// speed, in percent of a full charge per minute, so that a user can watch
// the battery icon and the battery screen change.
//
// The battery reading follows the cell's discharge curve (about 3300 empty to
// 4130 full) and reads a little higher while a charge current flows. Time is
// given by the caller (milliseconds of the board's tick).

#include <cstdint>

#include "platform/Board.h"

namespace sim {

struct BatteryOptions {
    double charge = 0.75;            // 0..1 at start
    bool chargerConnected = false;   // the charger plugged in at start
    double percentPerMinute = 1.0;   // speed of charging and draining
};

class Battery {
public:
    static constexpr std::uint32_t CHARGER_INPUT_CONNECTED = 12000;
    static constexpr std::uint32_t CHARGE_CURRENT_RISE = 40;

    Battery(const BatteryOptions& options, std::uint32_t nowMs);

    void setChargerConnected(bool connected, std::uint32_t nowMs);
    void setChargerEnabled(bool enabled, std::uint32_t nowMs);
    void setCharge(double charge, std::uint32_t nowMs);
    void setSpeed(double percentPerMinute, std::uint32_t nowMs);

    double charge(std::uint32_t nowMs);
    bool chargerConnected() const { return m_connected; }
    bool charging(std::uint32_t nowMs);
    platform::BatteryInfo info(std::uint32_t nowMs);

    // The resting battery reading of a charge (0..1).
    static std::uint32_t restingValue(double charge);

private:
    void advance(std::uint32_t nowMs);
    bool chargingNow() const { return m_connected && m_enabled && m_charge < 1.0; }

    double m_charge;
    bool m_connected;
    bool m_enabled = true;
    double m_perMs;  // charge per millisecond
    std::uint32_t m_lastMs;
};

}  // namespace sim
