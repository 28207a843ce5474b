#pragma once
// "Battery": brings the battery to a charge between 40 % and 50 % for
// storage and then switches the instrument off. Once a second it reads the
// board's battery value into a window of the last ten readings, judges the
// charge from the window's average through a fixed table, and tells the
// user what to do: connect the charger (below 40 %; it then charges in
// ten-minute rounds with short rests), disconnect it (above 40 % while
// connected), wait while the instrument runs down (50 % or more), or wait
// for the shut-down (within the range, after 60 seconds). The charger is
// switched off while the window fills, so that the battery is measured at
// rest, and switched on again whenever the screen is left.

#include <boost/circular_buffer.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Timer.h"
#include "screens/UiManager.h"

class UiManagerBatteryScreenState : public UiManager::State {
public:
    static constexpr std::uint32_t REFRESH_MS = 1000;
    static constexpr std::uint32_t WINDOW = 10;
    static constexpr std::int32_t CHARGING_ROUND = 600;  // refreshes of a charging round
    static constexpr std::int32_t REST = 10;             // refreshes the charger rests after a round
    static constexpr std::int32_t SHUTDOWN_COUNT = 60;   // refreshes before the shut-down

    enum Phase : std::int32_t {
        filling = 0,
        charging = 1,
        askForCharger = 2,
        runningDown = 3,
        askToDisconnect = 4,
        shuttingDown = 5,
    };

    // 5 × (table entries not above the average) − 5, at most 100: below the
    // first entry −5, at it 0.
    static std::int32_t percentOf(std::int32_t average);

    explicit UiManagerBatteryScreenState(UiManager& manager);
    ~UiManagerBatteryScreenState() override;

    void exit() override;
    void show() override;

    // One refresh (the timer's work).
    void refresh();
    Phase phase() const { return m_phase; }

private:
    void restart(std::vector<Ui::ScreenParamValue>& params);
    void onCharger(std::vector<Ui::ScreenParamValue>& params);
    void onBattery(std::vector<Ui::ScreenParamValue>& params);

    // Before the first refresh the charger counts as disconnected: a
    // connected one is a change, so the window fills with the charger off.
    bool m_chargerConnected = false;
    Phase m_phase = filling;
    std::int32_t m_chargingCountdown = CHARGING_ROUND;
    std::int32_t m_shutdownCountdown = SHUTDOWN_COUNT;
    std::int32_t m_percent = 0;
    boost::circular_buffer<std::int32_t> m_window{WINDOW};
    std::int64_t m_windowSum = 0;
    Timer m_timer;
};
