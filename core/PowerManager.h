#pragma once
// Battery and charger supervision. Every two seconds it reads the board's
// battery record and keeps a power status for the status bar and the
// battery screen: on the charger, one of two external-power states; on the
// battery, one of five levels from a one-minute running average, which falls
// as soon as the average crosses a threshold and rises only 50 above it. It
// tells the Brain when the status changes. Brain thread only.

#include <boost/circular_buffer.hpp>
#include <cstdint>

#include "core/PowerManagerOutInterface.h"
#include "core/Timer.h"

enum PowerStatus : std::int32_t {
    powerNoBattery = -1,  // no poll yet
    powerBattery1 = 1,    // lowest battery level
    powerBattery2 = 2,
    powerBattery3 = 3,
    powerBattery4 = 4,
    powerBattery5 = 5,    // highest battery level
    powerExternal = 6,    // on the charger, not charging
    powerCharging = 7,    // on the charger, charging
};

class PowerManager {
public:
    static constexpr std::uint32_t POLL_MS = 2000;
    static constexpr std::size_t AVERAGED_SAMPLES = 30;

    // Switches the charger on and starts polling.
    explicit PowerManager(PowerManagerOutInterface& out);
    ~PowerManager();
    PowerManager(const PowerManager&) = delete;
    PowerManager& operator=(const PowerManager&) = delete;

    PowerStatus status() const { return m_status; }
    // From a fresh battery record each.
    std::uint32_t batteryValue();
    bool isChargerConnected();
    bool isBatteryStatusZero();
    // True switches the charger off, false on.
    void disableCharger(bool on);
    void shutDown();

    // One poll (the timer's callback).
    void poll();

private:
    PowerManagerOutInterface* m_out;
    PowerStatus m_status = powerNoBattery;
    boost::circular_buffer<std::uint32_t> m_samples;
    std::uint32_t m_sum = 0;
    Timer m_pollTimer;
};
